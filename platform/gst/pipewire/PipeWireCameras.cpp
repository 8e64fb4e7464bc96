// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/pipewire/PipeWireCameras.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>

#include "camera/PipeWireWaits.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/core/GuiThread.h"
#include "platform/gst/pipewire/PipeWireDaemon.h"

namespace gstplatform {

namespace {

constexpr const char* kProviderName = "pipewiredeviceprovider";
constexpr const char* kCameraClass = "Video/Source";

// Whether a descriptor of this process other than `own` refers to the socket (device, inode).
bool SocketHeldElsewhere(dev_t device, ino_t inode, int own) {
    if (inode == 0) return false;
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (!descriptors) return false;
    bool held = false;
    const int listing = ::dirfd(descriptors);
    while (dirent* entry = ::readdir(descriptors)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::atoi(entry->d_name);
        struct stat status {};
        if (fd == own || fd == listing || ::fstat(fd, &status) != 0) continue;
        if (status.st_dev == device && status.st_ino == inode) {
            held = true;
            break;
        }
    }
    ::closedir(descriptors);
    return held;
}

struct RemovalWatch {
    std::shared_ptr<GstDevice> camera;
    std::function<void()> gone;
    std::atomic<bool> told{false};
};

}  // namespace

struct PipeWireCameras::State {
    GstDeviceProviderFactory* factory = nullptr;  // owned
    // A provider of this listing's own, made when PipeWire is first reached (which loads
    // GStreamer's PipeWire plugin: a start without PipeWire does not pay for it); on the watch's
    // thread. Owned.
    GstDeviceProvider* provider = nullptr;
    std::function<void()> changed;  // run on the GUI thread
    std::unique_ptr<PipeWireDaemonWatch> watch;
    bool started = false;  // the provider; on the watch's thread

    mutable std::mutex mutex;
    std::vector<std::shared_ptr<GstDevice>> cameras;
    std::vector<std::weak_ptr<RemovalWatch>> removalWatches;

    // On the provider's thread.
    void Added(GstDevice* device);
    void Removed(GstDevice* device);
    // On the daemon watch's thread.
    void Connected(int connection);
    void Lost();
    void Ending(int connection);
    // The socket the provider talks over (its device and inode), once connected; on the watch's
    // thread.
    dev_t socketDevice = 0;
    ino_t socketInode = 0;

    void TellGone(const std::vector<std::shared_ptr<GstDevice>>& gone);
    void TellChanged() const {
        if (changed) PostToGuiThread(changed);
    }
};

namespace {

// The provider's own thread. Every message ends here.
GstBusSyncReply OnProviderMessage(GstBus*, GstMessage* message, gpointer state) {
    GstDevice* device = nullptr;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_ADDED) {
        gst_message_parse_device_added(message, &device);
        DevicePtr owned(device);
        static_cast<PipeWireCameras::State*>(state)->Added(device);
    } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_DEVICE_REMOVED) {
        gst_message_parse_device_removed(message, &device);
        DevicePtr owned(device);
        static_cast<PipeWireCameras::State*>(state)->Removed(device);
    }
    gst_message_unref(message);
    return GST_BUS_DROP;
}

}  // namespace

void PipeWireCameras::State::Added(GstDevice* device) {
    // The provider lists every node with ports, programs' streams (our own too) among them.
    if (!gst_device_has_classes(device, kCameraClass)) return;
    {
        std::lock_guard lock(mutex);
        cameras.emplace_back(GST_DEVICE(gst_object_ref(device)), ObjectUnref());
    }
    TellChanged();
}

void PipeWireCameras::State::Removed(GstDevice* device) {
    std::vector<std::shared_ptr<GstDevice>> gone;
    {
        std::lock_guard lock(mutex);
        auto found = std::find_if(cameras.begin(), cameras.end(),
                                  [device](const auto& camera) { return camera.get() == device; });
        if (found == cameras.end()) return;
        gone.push_back(*found);
        cameras.erase(found);
    }
    TellGone(gone);
    TellChanged();
}

namespace {

// A provider of its own rather than the factory's shared one, which every GstDeviceMonitor of
// the process would start too and whose bus takes one handler only: each listing drives its
// own over its own connection.
GstDeviceProvider* NewProvider(GstDeviceProviderFactory* factory) {
    auto* loaded =
        GST_DEVICE_PROVIDER_FACTORY(gst_plugin_feature_load(GST_PLUGIN_FEATURE(factory)));
    if (!loaded) return nullptr;
    const GType type = gst_device_provider_factory_get_device_provider_type(loaded);
    gst_object_unref(loaded);
    if (type == G_TYPE_INVALID) return nullptr;
    return GST_DEVICE_PROVIDER(gst_object_ref_sink(g_object_new(type, nullptr)));
}

}  // namespace

void PipeWireCameras::State::Connected(int connection) {
    if (!provider) {
        provider = NewProvider(factory);
        if (!provider) {
            kCameraLog.Warning("GStreamer's PipeWire device provider cannot be made");
            return;
        }
        BusPtr bus(gst_device_provider_get_bus(provider));
        // The state outlives the provider's start: the provider is stopped before it goes.
        gst_bus_set_sync_handler(bus.get(), OnProviderMessage, this, nullptr);
    }
    // The provider still holds the connection that broke; its thread has long been idle.
    if (started) gst_device_provider_stop(provider);
    // The provider talks over this connection, so that the watch sees it break.
    g_object_set(provider, "fd", connection, nullptr);
    struct stat socket {};
    if (::fstat(connection, &socket) == 0) {
        socketDevice = socket.st_dev;
        socketInode = socket.st_ino;
    }
    started = gst_device_provider_start(provider);
    if (!started) kCameraLog.Warning("GStreamer's PipeWire device provider failed");
}

void PipeWireCameras::State::Lost() {
    // The provider is stopped only when PipeWire is back: stopping it now would race with its
    // own thread, which handles the same hang-up and reaches for what stopping frees (a crash
    // in GStreamer's PipeWire plugin). Its nodes are gone all the same.
    std::vector<std::shared_ptr<GstDevice>> gone;
    {
        std::lock_guard lock(mutex);
        gone.swap(cameras);
    }
    // The list changed only if it still held cameras: a daemon that shuts down often removes its
    // nodes one by one before it hangs up.
    if (gone.empty()) return;
    TellGone(gone);
    TellChanged();
}

void PipeWireCameras::State::Ending(int connection) {
    if (!provider || !started) return;
    // GStreamer's PipeWire provider (PipeWire 0.3.65) is not stopped while its connection is up:
    // stopped while PipeWire is still telling it of nodes, it destroys a registry that is gone
    // already ("free(): invalid pointer" in pw_proxy_destroy).
    // It stops cleanly once its thread has handled the connection breaking, as when PipeWire
    // hangs up. So the connection is shut down first, and the provider stopped once its thread,
    // handling that, has closed its duplicate of the socket (or after a bounded wait).
    if (connection >= 0) ::shutdown(connection, SHUT_RDWR);
    const auto deadline = std::chrono::steady_clock::now() + camera::kHangUpHandledLimit;
    while (SocketHeldElsewhere(socketDevice, socketInode, connection) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(camera::kHangUpHandledPoll);
    gst_device_provider_stop(provider);
    started = false;
}

void PipeWireCameras::State::TellGone(const std::vector<std::shared_ptr<GstDevice>>& gone) {
    std::vector<std::shared_ptr<RemovalWatch>> toTell;
    {
        std::lock_guard lock(mutex);
        std::erase_if(removalWatches, [](const auto& watch) { return watch.expired(); });
        for (const auto& weak : removalWatches)
            if (auto watch = weak.lock())
                for (const auto& camera : gone)
                    if (watch->camera == camera) toTell.push_back(watch);
    }
    // Outside the lock: a watch may post on a graph's bus.
    for (const auto& watch : toTell)
        if (!watch->told.exchange(true)) watch->gone();
}

std::shared_ptr<PipeWireCameras> PipeWireCameras::Start(std::function<void()> changed) {
    EnsureGstInitialized();
    GstDeviceProviderFactory* factory = gst_device_provider_factory_find(kProviderName);
    if (!factory) {
        kCameraLog.Info("PipeWire cameras are not listed: GStreamer's PipeWire plugin is missing");
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->factory = factory;
    state->changed = std::move(changed);

    std::optional<PipeWireSocketPath> socket =
        PipeWireSocket([](const char* name) { return std::getenv(name); });
    if (!socket) {
        kCameraLog.Warning("PipeWire cameras are not listed: PIPEWIRE_REMOTE names no socket");
        return std::shared_ptr<PipeWireCameras>(new PipeWireCameras(std::move(state)));
    }
    state->watch = std::make_unique<PipeWireDaemonWatch>(
        *socket, PipeWireDaemonWatch::Handlers{
                     [raw = state.get()](int connection) { raw->Connected(connection); },
                     [raw = state.get()] { raw->Lost(); },
                     [raw = state.get()](int connection) { raw->Ending(connection); }});
    if (!state->watch->WaitForFirstTry(camera::kPipeWireFirstAnswerWait)) {
        kCameraLog.Info(
            "PipeWire did not answer within %lld ms; its cameras are listed once it does",
            static_cast<long long>(camera::kPipeWireFirstAnswerWait.count()));
    } else if (PipeWireDaemonWatch::FirstTry first = state->watch->FirstTryResult();
               !first.connected) {
        kCameraLog.Info("PipeWire is not running (%s: %s); its cameras are listed once it starts",
                        socket->Full().c_str(), std::strerror(first.error));
    }
    return std::shared_ptr<PipeWireCameras>(new PipeWireCameras(std::move(state)));
}

PipeWireCameras::PipeWireCameras(std::unique_ptr<State> state) : state_(std::move(state)) {}

PipeWireCameras::~PipeWireCameras() {
    // The watch's thread stops the provider as it ends (State::Ending).
    state_->watch.reset();
    if (state_->provider) {
        if (state_->started) gst_device_provider_stop(state_->provider);
        BusPtr bus(gst_device_provider_get_bus(state_->provider));
        gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
        gst_object_unref(state_->provider);
    }
    gst_object_unref(state_->factory);
}

std::vector<std::shared_ptr<GstDevice>> PipeWireCameras::Cameras() const {
    std::lock_guard lock(state_->mutex);
    return state_->cameras;
}

std::shared_ptr<void> PipeWireCameras::WatchRemoval(const std::shared_ptr<GstDevice>& camera,
                                                    std::function<void()> gone) {
    auto watch = std::make_shared<RemovalWatch>();
    watch->camera = camera;
    watch->gone = std::move(gone);
    std::lock_guard lock(state_->mutex);
    state_->removalWatches.push_back(watch);
    return watch;
}

}  // namespace gstplatform

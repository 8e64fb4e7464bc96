// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/pipewire/PipeWireCameras.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/core/GuiThread.h"
#include "platform/gst/pipewire/PipeWireDaemon.h"

namespace gstplatform {

namespace {

constexpr const char* kProviderName = "pipewiredeviceprovider";
constexpr const char* kCameraClass = "Video/Source";
// How long the first listing waits for PipeWire to answer: a live daemon lists its nodes in a few
// milliseconds; one that takes connections but does not answer must not hold up the start.
constexpr auto kFirstAnswerLimit = std::chrono::milliseconds(1000);

struct RemovalWatch {
    std::shared_ptr<GstDevice> camera;
    std::function<void()> gone;
    std::atomic<bool> told{false};
};

}  // namespace

struct PipeWireCameras::State {
    GstDeviceProviderFactory* factory = nullptr;  // held for the run
    // The factory's one provider, made when PipeWire is first reached (which loads GStreamer's
    // PipeWire plugin: a start without PipeWire does not pay for it); on the watch's thread.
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

void PipeWireCameras::State::Connected(int connection) {
    if (!provider) {
        provider = gst_device_provider_factory_get(factory);
        if (!provider) {
            kCameraLog.Warning("GStreamer's PipeWire device provider cannot be made");
            return;
        }
        BusPtr bus(gst_device_provider_get_bus(provider));
        // The state lives as long as the process, as the provider does.
        gst_bus_set_sync_handler(bus.get(), OnProviderMessage, this, nullptr);
    }
    // The provider still holds the connection that broke; its thread has long been idle.
    if (started) gst_device_provider_stop(provider);
    // The provider talks over this connection, so that the watch sees it break.
    g_object_set(provider, "fd", connection, nullptr);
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

std::unique_ptr<PipeWireCameras> PipeWireCameras::Start(std::function<void()> changed) {
    EnsureGstInitialized();
    GstDeviceProviderFactory* factory = gst_device_provider_factory_find(kProviderName);
    if (!factory) {
        kCameraLog.Info("PipeWire cameras are not listed: GStreamer's PipeWire plugin is missing");
        return nullptr;
    }
    // A device monitor would start this provider too (it is one per process), and its
    // filter trips over the provider's devices that have no caps yet (a GStreamer-CRITICAL
    // each time a program's stream appears): monitors made from now on leave it to us.
    gst_plugin_feature_set_rank(GST_PLUGIN_FEATURE(factory), GST_RANK_NONE);

    auto state = std::make_shared<State>();
    state->factory = factory;
    state->changed = std::move(changed);

    std::optional<PipeWireSocketPath> socket =
        PipeWireSocket([](const char* name) { return std::getenv(name); });
    if (!socket) {
        kCameraLog.Warning("PipeWire cameras are not listed: PIPEWIRE_REMOTE names no socket");
        return std::unique_ptr<PipeWireCameras>(new PipeWireCameras(std::move(state)));
    }
    state->watch = std::make_unique<PipeWireDaemonWatch>(
        *socket, PipeWireDaemonWatch::Handlers{
                     [raw = state.get()](int connection) { raw->Connected(connection); },
                     [raw = state.get()] { raw->Lost(); }});
    if (!state->watch->WaitForFirstTry(kFirstAnswerLimit)) {
        kCameraLog.Info(
            "PipeWire did not answer within %lld ms; its cameras are listed once it does",
            static_cast<long long>(kFirstAnswerLimit.count()));
    } else if (PipeWireDaemonWatch::FirstTry first = state->watch->FirstTryResult();
               !first.connected) {
        kCameraLog.Info("PipeWire is not running (%s: %s); its cameras are listed once it starts",
                        socket->Full().c_str(), std::strerror(first.error));
    }
    return std::unique_ptr<PipeWireCameras>(new PipeWireCameras(std::move(state)));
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

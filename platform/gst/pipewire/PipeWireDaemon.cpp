// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/pipewire/PipeWireDaemon.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "camera/PipeWireWaits.h"
#include "platform/gst/core/GstLog.h"

namespace gstplatform {

namespace {

using Clock = std::chrono::steady_clock;

// libpipewire's own defaults.
constexpr const char* kDefaultSocketName = "pipewire-0";
constexpr const char* kSystemFolder = "/run/pipewire";

// Whether the inotify events waiting on `inotify` include `name` appearing.
bool SocketAppeared(int inotify, const std::string& name) {
    alignas(inotify_event) char buffer[4096];
    bool appeared = false;
    for (;;) {
        const ssize_t length = ::read(inotify, buffer, sizeof buffer);
        if (length <= 0) return appeared;  // drained (the descriptor does not block)
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->len > 0 && name == event->name) appeared = true;
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

}  // namespace

std::optional<PipeWireSocketPath> PipeWireSocket(
    const std::function<const char*(const char*)>& getenv) {
    auto set = [](const char* value) { return value && *value; };
    std::string name =
        set(getenv("PIPEWIRE_REMOTE")) ? getenv("PIPEWIRE_REMOTE") : kDefaultSocketName;
    if (name[0] == '/') {
        const std::size_t slash = name.find_last_of('/');
        if (slash + 1 == name.size()) return std::nullopt;
        return PipeWireSocketPath{slash == 0 ? "/" : name.substr(0, slash), name.substr(slash + 1)};
    }
    for (const char* variable : {"PIPEWIRE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "USERPROFILE"})
        if (set(getenv(variable))) return PipeWireSocketPath{getenv(variable), name};
    return PipeWireSocketPath{kSystemFolder, name};
}

UniqueFd ConnectToPipeWire(const PipeWireSocketPath& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = socket.Full();
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return UniqueFd();
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking, as libpipewire itself connects: a daemon whose backlog is full refuses
    // (EAGAIN) instead of blocking the caller.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.IsValid()) return fd;
    if (::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return UniqueFd();  // errno tells why
    return fd;
}

struct PipeWireDaemonWatch::State {
    PipeWireSocketPath socket;
    Handlers handlers;
    // Readable once the watch is to end.
    UniqueFd stop{::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)};

    mutable std::mutex mutex;
    std::condition_variable firstTryEnded;
    FirstTry first;
    // The connection being handed to `connected`, -1 when none is; under `mutex`.
    int handingOver = -1;
    bool ending = false;  // under `mutex`

    void Run();
    // 0 once connected, else the error.
    int TryToConnect(UniqueFd& connection);
};

PipeWireDaemonWatch::PipeWireDaemonWatch(PipeWireSocketPath socket, Handlers handlers)
    : state_(std::make_unique<State>()) {
    state_->socket = std::move(socket);
    state_->handlers = std::move(handlers);
    if (!state_->stop.IsValid()) {
        kCameraLog.Warning("PipeWire is not followed: %s", std::strerror(errno));
        std::lock_guard lock(state_->mutex);
        state_->first = {true, false, errno};
        return;
    }
    thread_ = std::thread([state = state_.get()] { state->Run(); });
}

PipeWireDaemonWatch::~PipeWireDaemonWatch() {
    if (!thread_.joinable()) return;
    const std::uint64_t one = 1;
    if (::write(state_->stop.Get(), &one, sizeof one) < 0)
        kCameraLog.Warning("the PipeWire watch cannot be told to end: %s", std::strerror(errno));
    {
        std::lock_guard lock(state_->mutex);
        state_->ending = true;
        // GStreamer's PipeWire provider waits, without a limit, for the daemon's first answer
        // as it starts; shutting the socket down (the provider holds a duplicate of it) ends
        // that wait with an error.
        if (state_->handingOver >= 0) ::shutdown(state_->handingOver, SHUT_RDWR);
    }
    thread_.join();
}

int PipeWireDaemonWatch::State::TryToConnect(UniqueFd& connection) {
    UniqueFd fd = ConnectToPipeWire(socket);
    if (!fd.IsValid()) return errno;
    {
        std::lock_guard lock(mutex);
        if (ending) return ECANCELED;
        handingOver = fd.Get();
    }
    handlers.connected(fd.Get());
    {
        std::lock_guard lock(mutex);
        handingOver = -1;
    }
    connection = std::move(fd);
    return 0;
}

bool PipeWireDaemonWatch::WaitForFirstTry(std::chrono::milliseconds limit) {
    std::unique_lock lock(state_->mutex);
    return state_->firstTryEnded.wait_for(lock, limit, [this] { return state_->first.ended; });
}

PipeWireDaemonWatch::FirstTry PipeWireDaemonWatch::FirstTryResult() const {
    std::lock_guard lock(state_->mutex);
    return state_->first;
}

void PipeWireDaemonWatch::State::Run() {
    // The socket's folder is watched before the first try, so that a daemon starting meanwhile
    // is not missed. Without the folder (or inotify) only the first try and the retries after a
    // hang-up remain.
    UniqueFd inotify(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
    if (inotify.IsValid() &&
        ::inotify_add_watch(inotify.Get(), socket.folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0)
        inotify = UniqueFd();

    UniqueFd connection;
    Clock::time_point connectedAt;
    camera::Milliseconds pause = camera::kFirstReconnectPause;
    constexpr Clock::time_point kNoRetry = Clock::time_point::max();
    Clock::time_point retryAt = kNoRetry;
    int refusedTries = 0;

    auto tryToConnect = [&] {
        const int error = TryToConnect(connection);
        if (error == 0) {
            connectedAt = Clock::now();
            refusedTries = 0;
        }
        return error;
    };

    const int firstError = tryToConnect();
    {
        std::lock_guard lock(mutex);
        first = {true, firstError == 0, firstError};
    }
    firstTryEnded.notify_all();

    for (;;) {
        // Asking for no events still reports a hang-up: nothing is read from the connection,
        // which belongs to the provider.
        pollfd watched[] = {
            {connection.Get(), 0, 0}, {inotify.Get(), POLLIN, 0}, {stop.Get(), POLLIN, 0}};
        int timeout = -1;
        if (retryAt != kNoRetry)
            timeout = int(std::max<Clock::rep>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(retryAt - Clock::now())
                       .count()));
        if (::poll(watched, 3, timeout) < 0) {
            if (errno == EINTR) continue;
            kCameraLog.Warning("PipeWire is no longer followed: %s", std::strerror(errno));
            return;
        }
        if (watched[2].revents != 0) {
            if (handlers.ending) handlers.ending(connection.Get());
            return;
        }

        bool tryNow = false;
        if (connection.IsValid() && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) {
            kCameraLog.Info("PipeWire hung up");
            handlers.lost();
            connection = UniqueFd();
            pause = camera::ReconnectPause(pause, std::chrono::duration_cast<camera::Milliseconds>(
                                                      Clock::now() - connectedAt));
            retryAt = Clock::now() + pause;
        }
        if ((watched[1].revents & POLLIN) && SocketAppeared(inotify.Get(), socket.name)) {
            refusedTries = 0;
            tryNow = true;
        }
        if (retryAt != kNoRetry && Clock::now() >= retryAt) {
            retryAt = kNoRetry;
            tryNow = true;
        }
        if (!tryNow || connection.IsValid()) continue;
        const int error = tryToConnect();
        if (error == 0)
            STILLFRAME_TRACE("connected to PipeWire");
        else if (error == ECONNREFUSED || error == EAGAIN)
            if (const std::optional<camera::Milliseconds> again =
                    camera::PauseAfterRefusal(refusedTries++))
                retryAt = Clock::now() + *again;
    }
}

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The PipeWire daemon as a client sees it: where its socket is, a connection to it, and a watch
// that follows it coming and going. PipeWire restarts are common on desktops (a session restart,
// a socket-activated daemon that exits when idle), and GStreamer's PipeWire device provider
// neither notices that its connection broke nor connects again: this watch does both for it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/toolkit/UniqueFd.h"

namespace gstplatform {

using toolkit::UniqueFd;

struct PipeWireSocketPath {
    std::string folder;  // where the socket appears
    std::string name;    // its file name there

    std::string Full() const { return folder + "/" + name; }
};

// The socket libpipewire connects to, by its own rules: PIPEWIRE_REMOTE names it ("pipewire-0"
// when unset, an absolute path as it stands) in PIPEWIRE_RUNTIME_DIR, else XDG_RUNTIME_DIR, else
// USERPROFILE. nullopt when no folder is set. `getenv` is the environment to read.
std::optional<PipeWireSocketPath> PipeWireSocket(
    const std::function<const char*(const char*)>& getenv);

// A connected, close-on-exec socket to the daemon; invalid (errno set) when nobody listens.
UniqueFd ConnectToPipeWire(const PipeWireSocketPath& socket);

// Follows the daemon from a thread of its own, from construction to destruction. It connects when
// the socket appears (and at once, when it is there), hands the connection to `connected`, and
// calls `lost` when the daemon hangs up; after a hang-up it tries again at once (a
// socket-activated daemon starts on demand), then less and less often while the daemon keeps
// hanging up. Both handlers run on the watch's thread; the connection stays open until `lost`
// returns.
class PipeWireDaemonWatch {
public:
    struct Handlers {
        std::function<void(int connection)> connected;
        std::function<void()> lost;
        // As the watch ends: the connection still open, -1 when there is none.
        std::function<void(int connection)> ending;
    };

    // Starts the thread.
    PipeWireDaemonWatch(PipeWireSocketPath socket, Handlers handlers);
    // Ends the thread and waits for it. A `connected` still waiting for a daemon that took the
    // connection but does not answer is cut short: the connection is shut down under it.
    ~PipeWireDaemonWatch();
    PipeWireDaemonWatch(const PipeWireDaemonWatch&) = delete;
    PipeWireDaemonWatch& operator=(const PipeWireDaemonWatch&) = delete;

    // Waits until the first try to connect has ended (`connected` included), at most `limit`.
    // False when it is still going on.
    bool WaitForFirstTry(std::chrono::milliseconds limit);

    // How the first try ended: connected, or the error of the connection (ENOENT: no daemon).
    struct FirstTry {
        bool ended = false;
        bool connected = false;
        int error = 0;
    };
    FirstTry FirstTryResult() const;

private:
    struct State;
    std::unique_ptr<State> state_;
    std::thread thread_;
};

}  // namespace gstplatform

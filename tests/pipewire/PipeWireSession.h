// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A real PipeWire for tests: a daemon and its session manager (WirePlumber, which links a
// camera application's stream to its camera) started by the test, and camera nodes offered by
// a second process through pipewiresink mode=provide. Every process is started and stopped by
// its process id here, and dies with the test however it ends (see ChildProcess).
//
// All of it runs in a private runtime folder that this library makes the process's
// XDG_RUNTIME_DIR before main(), in every program that uses anything of this header: PipeWire
// clients of the program (GStreamer's) find only the daemon a test starts there, never the
// desktop's own, so a developer's PipeWire cameras never reach the tests. The session manager
// runs with its device monitors off, so it offers no camera of the machine either.
//
// Failures to start throw std::runtime_error.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace pipewiretest {

// The private runtime folder of this process, where the daemon's socket appears. Programs it
// starts share it (PIPEWIRETEST_RUNTIME_DIR); the one that made it removes it at its end.
const std::string& RuntimeDir();

// Whether pipewire, wireplumber and gst-launch-1.0 with the PipeWire plugin are installed.
bool Installed();

using testsupport::ChildProcess;

// A raw format GStreamer has and PipeWire (0.3) does not name.
inline constexpr const char* kUnnamedFormat = "VUYA";

// Whether a session manager runs beside the daemon. Without one, as on a desktop where
// WirePlumber is not running, PipeWire lists camera nodes but links no stream to them.
enum class SessionManager { Running, None };

// The daemon and the session manager, running from construction until Stop or destruction.
class PipeWireSession {
public:
    // Returns once the daemon takes connections.
    explicit PipeWireSession(SessionManager manager = SessionManager::Running);
    ~PipeWireSession();
    PipeWireSession(const PipeWireSession&) = delete;
    PipeWireSession& operator=(const PipeWireSession&) = delete;

    // Stops the session manager, then the daemon, which removes its socket.
    void Stop();
    pid_t DaemonPid() const { return daemon_ ? daemon_->Pid() : -1; }
    // What both printed, for failure messages.
    std::string Output() const;

private:
    std::unique_ptr<ChildProcess> daemon_;
    std::unique_ptr<ChildProcess> sessionManager_;
};

// A live camera node: the test pattern (SMPTE colour bars, 640x480 at 30 fps, raw in
// `rawFormat`) offered by gst-launch-1.0 through pipewiresink mode=provide, as class
// "Video/Source" with the node description `description` and `properties` added to the node's
// ("api.v4l2.path=/dev/video9"). A format that PipeWire has no name for (kUnnamedFormat) is
// offered as raw video of no format.
class ProvidedCamera {
public:
    explicit ProvidedCamera(const std::string& description,
                            const std::vector<std::string>& properties = {},
                            const std::string& rawFormat = "YUY2");
    ~ProvidedCamera();
    ProvidedCamera(const ProvidedCamera&) = delete;
    ProvidedCamera& operator=(const ProvidedCamera&) = delete;

    // Ends the process; its node goes with it.
    void Stop();
    pid_t Pid() const { return process_ ? process_->Pid() : -1; }
    std::string Output() const;

private:
    std::unique_ptr<ChildProcess> process_;
};

}  // namespace pipewiretest

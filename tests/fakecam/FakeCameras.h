// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Fake USB cameras for GoogleTest programs linked with the fake camera library (see
// tests/fakecam/README.md): a private camera folder for this process, cameras added, unplugged
// and plugged back, and a second process that streams one so that it is busy.
//
// The folder is FAKECAM_DIR, which must be set before GStreamer initialises: its device provider
// and the fake read it. FakeCameras.cpp sets it from a static initialiser, before main(), in
// every program that uses anything of this header; a test main may call FakeCameras::Dir()
// first instead. If FAKECAM_DIR is already set, that folder is used (and left in place). The
// same first call sets the environment for fake cameras: the test provider plugin on
// GST_PLUGIN_PATH, a registry of the build (GST_REGISTRY), plugins loaded in-process
// (GST_REGISTRY_FORK=no) and the machine's real cameras hidden (FAKECAM_HIDE_REAL_CAMERAS=1).
//
// Failures to create files throw std::runtime_error.

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace fakecam {

class FakeCameras {
public:
    // The camera folder of this process, made on first use.
    static const std::string& Dir();

    // Describes camera `id` with `confLines` ("key=value", see the README) and plugs it in.
    // Returns its device node, the path to give v4l2src.
    static std::string AddCamera(const std::string& id, const std::vector<std::string>& confLines);
    static std::string Node(const std::string& id);

    // Pulls the camera out (its node disappears; running streams fail at their next frame) and
    // plugs it back in as a new device, however soon after.
    static void Unplug(const std::string& id);
    static void Replug(const std::string& id);

    // Whether some open, in any process, holds the camera's right to stream (it set a format or
    // has buffers), which makes the camera busy for every other one.
    static bool IsBusy(const std::string& id);

    // Removes every camera and file of the folder, for TearDown.
    static void RemoveAll();

    // The environment entries that give another program this build's fake cameras: LD_PRELOAD
    // (with the sanitizer runtime ahead of the fake in a sanitizer build, where the program's
    // own leaks are also left unchecked: it is not ours).
    static std::vector<std::string> PreloadEnvironment();
};

// This process's environment with PreloadEnvironment() in place of its own entries.
std::vector<std::string> EnvironmentWithFake();

// A second process (gst-launch-1.0 with the fake preloaded) that streams a camera until this
// object stops it, by its process id.
class StreamingProcess {
public:
    explicit StreamingProcess(const std::string& id);

    // Waits until the process holds the camera (FakeCameras::IsBusy); false after `timeoutMs`
    // or if the process ended.
    bool WaitUntilStreaming(int timeoutMs = 10000);
    pid_t Pid() const { return process_.Pid(); }
    // Terminates the process and waits for it; the camera is free again afterwards.
    void Stop() { process_.Stop(); }
    // What the process printed, for failure messages.
    std::string Output() const { return process_.Output(); }

private:
    std::string id_;
    testsupport::ChildProcess process_;
};

}  // namespace fakecam

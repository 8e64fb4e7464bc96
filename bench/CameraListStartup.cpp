// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What following PipeWire adds to the program's start: the first listing of the cameras (which
// starts the camera discovery's watch: the V4L2 providers, then the PipeWire watch with its
// first try to reach PipeWire) in fresh processes, without PipeWire running and with a PipeWire
// daemon of this program's own offering one camera. Each sample is a new process (the listing is
// made once per process); prints the medians of the device listing's start and of the whole first
// listing.
#include <gst/gst.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QLoggingCategory>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/Median.h"
#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/core/GstInit.h"
#include "tests/pipewire/PipeWireSession.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSamples = 21;

double Milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// In the child: GStreamer and Qt's logging are set up first (they are, long before, in the
// program); then the two steps of the first listing, timed.
int MeasureOnce() {
    gstplatform::EnsureGstInitialized();
    // Qt's logging rules are read at the first log check, which the program's Qt makes while it
    // starts: the listing's first warning does not pay for it there.
    QLoggingCategory::defaultCategory()->isDebugEnabled();
    const auto start = Clock::now();
    gstplatform::CameraDiscovery discovery;
    std::shared_ptr<void> watch = discovery.Watch([] {});
    const auto watching = Clock::now();
    const std::size_t cameras = discovery.AvailableCameras().size();
    const auto listed = Clock::now();
    std::printf("%f %f %zu\n", Milliseconds(watching - start), Milliseconds(listed - start),
                cameras);
    return 0;
}

struct Sample {
    double watch, listing;
    std::size_t cameras;
};

Sample RunChild(const char* self) {
    int pipe[2];
    if (::pipe(pipe) != 0) return {-1, -1, 0};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe[0]);
    // Its one line a start, if any, goes where this program's output goes.
    std::vector<char*> argv = {const_cast<char*>(self), const_cast<char*>("--once"), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, self, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    Sample sample{-1, -1, 0};
    if (error == 0) {
        char line[256] = {};
        FILE* output = ::fdopen(pipe[0], "r");
        if (output && std::fgets(line, sizeof line, output))
            std::sscanf(line, "%lf %lf %zu", &sample.watch, &sample.listing, &sample.cameras);
        if (output) std::fclose(output);
        waitpid(pid, nullptr, 0);
    } else {
        ::close(pipe[0]);
    }
    return sample;
}

void Measure(const char* self, const char* label) {
    std::vector<double> watch, listing;
    std::size_t cameras = 0;
    for (int i = 0; i < kSamples; ++i) {
        Sample sample = RunChild(self);
        if (sample.listing < 0) continue;
        watch.push_back(sample.watch);
        listing.push_back(sample.listing);
        cameras = sample.cameras;
    }
    std::printf(
        "%s: median first listing %.2f ms, of which the device listing's start %.2f ms (%zu "
        "cameras listed, %zu processes)\n",
        label, Median(listing), Median(watch), cameras, listing.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--once") == 0) return MeasureOnce();
    const std::string self = "/proc/self/exe";
    char path[4096] = {};
    if (::readlink(self.c_str(), path, sizeof path - 1) <= 0) return 1;
    // The children inherit this program's private runtime folder (XDG_RUNTIME_DIR): no PipeWire
    // is there until the session below starts.
    std::printf("runtime folder %s\n", pipewiretest::RuntimeDir().c_str());
    std::fflush(stdout);
    Measure(path, "without PipeWire");
    if (!pipewiretest::Installed()) {
        std::printf("pipewire or wireplumber is missing: no run with PipeWire\n");
        return 0;
    }
    pipewiretest::PipeWireSession session;
    pipewiretest::ProvidedCamera camera("PipeWire Camera");
    // The node appears once the provider has started.
    for (int i = 0; i < 100 && RunChild(path).cameras < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Measure(path, "with PipeWire and one camera");
    return 0;
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A scriptable in-memory capture graph that implements the QuartzTypeLib interfaces, for tests of
// the logic above the graph. A test fills a GraphScript (the registered filters and their pins,
// injected failures, how many polls a state change takes, the frame GetCurrentImage copies) and
// installs it; every graph manager created afterwards follows it and logs each call in order.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/quartz/CameraFrames.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace fakes {

struct FilterSpec {
    std::string name;
    std::vector<std::string> pins;
};

struct GraphScript {
    // The registered filters, in collection order.
    std::vector<FilterSpec> registry;

    std::int32_t videoWidth = 640;
    std::int32_t videoHeight = 480;

    // GetState calls that still report the old state after Run/Pause/Stop; -1: never completes.
    int pollsToComplete = 0;
    // GetState throws E_FAIL while the graph is heading for one of these states.
    std::set<std::int32_t> getStateFailsFor;
    // ConnectDirect throws VFW_E_CANNOT_CONNECT when the output pin has one of these names.
    std::set<std::string> refuseConnectFrom;
    // Run throws this HRESULT when not S_OK (a busy or vanished camera).
    QuartzTypeLib::HRESULT runFails = QuartzTypeLib::S_OK;
    // Stop throws this HRESULT when not S_OK.
    QuartzTypeLib::HRESULT stopFails = QuartzTypeLib::S_OK;
    // GetState sleeps for its time-out on every poll that does not complete.
    bool pollsTakeTheirTimeout = false;
    // WaitForPicture calls after a start before the first frame arrives; -1: it never does.
    int picturePolls = 0;
    // PictureSettled calls after a start that still answer "settling"; -1: it never settles.
    int settlePolls = 0;
    // The failure a camera's start runs into right after Run, as a busy or vanished camera does,
    // by the name of the graph's first filter.
    std::map<std::string, QuartzTypeLib::GraphFailure> startFailures;

    // The graphs' clock, which only the test moves on: a run's start, a resume and a frame stamp
    // it, and SinceProgress counts from the last stamp.
    std::chrono::milliseconds clock{0};

    // What GetCurrentImage copies (a packed DIB, or any bytes a test wants to feed).
    std::vector<std::uint8_t> frame;

    // Every call on every graph, in order, e.g. "Filter AVI Decompressor",
    // "ConnectDirect Capture>XForm In", "Disconnect Capture", "Run", "GetState 16".
    std::vector<std::string> log;

    // Whether a graph currently holds an error handler (IGraphEvents::SetErrorHandler).
    bool errorHandlerSet = false;
    // Whether a graph currently holds a frame listener (IFrameSource), which each delivered
    // frame reaches as a raw frame of the video size, one grey level, the frame's number.
    bool frameListenerSet = false;

    // Graphs created by CreateFilgraphManager, and those not yet released.
    int graphsCreated = 0;
    int graphsAlive = 0;
};

// A packed DIB of a bottom-up 32-bit frame whose pixel (x, y) from the top is `pixel(x, y)`
// (0x00RRGGBB), as a renderer hands it out.
std::vector<std::uint8_t> MakePackedDib32(std::int32_t width, std::int32_t height,
                                          std::uint32_t (*pixel)(std::int32_t x, std::int32_t y));

class FakeGraph;

// The state of the last graph created, for assertions.
struct GraphSnapshot {
    std::vector<std::string> filterNames;  // instances added, in order
    std::int32_t state = 0;
    std::int32_t videoLeft = 0, videoTop = 0, videoWidth = 0, videoHeight = 0;
    std::int32_t windowStyle = 0, visible = 0, fullScreenMode = 0;
    toolkit::WindowHandle owner = 0;
};

// Installs the script as the backend of CreateFilgraphManager.
void InstallFakeGraph(const std::shared_ptr<GraphScript>& script);

// The last graph created while it is alive, or nullopt.
std::optional<GraphSnapshot> LastGraph();

// Posts a failure on the last graph, as a running graph's streaming thread does when its camera
// is unplugged; it reaches the handler from the event loop. Returns false when no graph is alive
// or no handler is set.
bool PostGraphError(const std::string& reason,
                    QuartzTypeLib::FailureCause cause = QuartzTypeLib::FailureCause::Unknown);

// A frame reaches the last graph's renderer now (by the script's clock). False when no graph is
// alive.
bool DeliverFrame();

// The standard filters a working system lists, after the given cameras (each with "Capture").
std::vector<FilterSpec> StandardRegistry(const std::vector<std::string>& cameras);

}  // namespace fakes

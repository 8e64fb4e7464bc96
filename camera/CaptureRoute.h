// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides which way a start reaches a camera that has two: its V4L2 device directly while this
// program can stream from it, else the camera's PipeWire node (a camera only PipeWire reaches,
// one that another program streams through PipeWire, or one closed to this program). A camera
// found by its V4L2 device without asking PipeWire is looked for there only when the device
// cannot stream now. Pure, any thread.

#include <optional>

namespace camera {

// The ways to reach a camera.
enum class Route { V4l2, PipeWire };

struct RouteFacts {
    bool hasV4l2 = false;
    bool hasPipeWire = false;
    // This program could ask the V4L2 device for streaming buffers now; only asked when
    // RouteNeedsStreamCheck says the choice depends on it.
    bool v4l2CanStreamNow = false;
    // PipeWire was asked for the camera's node (hasPipeWire is its answer); false for a camera
    // found by its V4L2 device alone.
    bool pipeWireAsked = true;
};

// Whether the choice depends on v4l2CanStreamNow: asking opens the device, which costs a
// moment, and a camera PipeWire cannot reach needs no asking (v4l2src says itself what keeps it).
bool RouteNeedsStreamCheck(const RouteFacts& facts);

// Whether PipeWire must be asked for the camera's node before choosing (after the stream check):
// only for a V4L2 device that cannot stream now, since asking PipeWire costs a connection and a
// wait for its answer.
bool RouteNeedsPipeWire(const RouteFacts& facts);

// The route a start takes; nullopt for a camera with no route.
std::optional<Route> ChooseRoute(const RouteFacts& facts);

// Which of the GStreamer elements a route needs are installed.
struct InstalledElements {
    bool capsFilter = false;      // capsfilter, which fixes every camera's format
    bool v4l2Source = false;      // v4l2src
    bool pipeWireSource = false;  // pipewiresrc
    bool testSource = false;      // videotestsrc
    bool colorBalance = false;    // videobalance, the test camera's colour controls
};

struct RunnableRoutes {
    bool v4l2 = false;
    bool pipeWire = false;
};

// The routes of a camera (it has a V4L2 device, a PipeWire node) that can run with what is
// installed: each needs its source element and the capsfilter. A camera left with none is not
// listed, so that every listed camera can start.
RunnableRoutes RoutesThatCanRun(bool hasV4l2, bool hasPipeWire, const InstalledElements& installed);

// Whether the built-in test camera can run: videotestsrc, capsfilter and videobalance.
bool TestCameraCanRun(const InstalledElements& installed);

}  // namespace camera

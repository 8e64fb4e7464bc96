// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// V4L2 while it can stream, else PipeWire.
#include "camera/CaptureRoute.h"

namespace camera {

// A PipeWire node not yet asked for counts as a possible one, because a failed stream check is
// what leads to asking.
bool RouteNeedsStreamCheck(const RouteFacts& facts) {
    return facts.hasV4l2 && (facts.hasPipeWire || !facts.pipeWireAsked);
}

// Needs the stream check's result: v4l2CanStreamNow starts out false, which would read as a
// refusal here.
bool RouteNeedsPipeWire(const RouteFacts& facts) {
    return facts.hasV4l2 && !facts.pipeWireAsked && !facts.v4l2CanStreamNow;
}

std::optional<Route> ChooseRoute(const RouteFacts& facts) {
    // With no PipeWire node the V4L2 device is chosen even when it cannot stream now, so nullopt
    // is left for a camera with neither.
    if (facts.hasV4l2 && (!facts.hasPipeWire || facts.v4l2CanStreamNow)) return Route::V4l2;
    if (facts.hasPipeWire) return Route::PipeWire;
    return std::nullopt;
}

RunnableRoutes RoutesThatCanRun(bool hasV4l2, bool hasPipeWire,
                                const InstalledElements& installed) {
    return {hasV4l2 && installed.capsFilter && installed.v4l2Source,
            hasPipeWire && installed.capsFilter && installed.pipeWireSource};
}

bool TestCameraCanRun(const InstalledElements& installed) {
    return installed.testSource && installed.capsFilter && installed.colorBalance;
}

}  // namespace camera

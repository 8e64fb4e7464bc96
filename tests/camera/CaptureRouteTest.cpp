// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which way a start reaches a camera: V4L2 directly while this program can stream from the
// device, else PipeWire; the device is asked only when the answer matters.
#include <gtest/gtest.h>

#include "camera/CaptureRoute.h"

namespace {

using camera::Route;

TEST(CaptureRoute, V4l2WhileItCanStreamElsePipeWire) {
    struct Case {
        const char* what;
        bool hasV4l2, hasPipeWire, canStream;
        bool asks;
        std::optional<Route> route;
    };
    const Case cases[] = {
        {"V4L2 only, free", true, false, true, false, Route::V4l2},
        {"V4L2 only, busy: v4l2src says so itself", true, false, false, false, Route::V4l2},
        {"both ways, free", true, true, true, true, Route::V4l2},
        {"both ways, busy or closed", true, true, false, true, Route::PipeWire},
        {"PipeWire only", false, true, false, false, Route::PipeWire},
        {"PipeWire only, whatever the answer", false, true, true, false, Route::PipeWire},
        {"no route", false, false, true, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::RouteNeedsStreamCheck(c.hasV4l2, c.hasPipeWire), c.asks);
        EXPECT_EQ(camera::ChooseRoute({c.hasV4l2, c.hasPipeWire, c.canStream}), c.route);
    }
}

}  // namespace

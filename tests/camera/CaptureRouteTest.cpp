// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which way a start reaches a camera: V4L2 directly while this program can stream from the
// device, else PipeWire; the device is asked only when the answer matters, and PipeWire, for a
// camera found without it, only when the device cannot stream.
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
        const camera::RouteFacts facts{c.hasV4l2, c.hasPipeWire, c.canStream};
        EXPECT_EQ(camera::RouteNeedsStreamCheck(facts), c.asks);
        EXPECT_FALSE(camera::RouteNeedsPipeWire(facts)) << "PipeWire was asked already";
        EXPECT_EQ(camera::ChooseRoute(facts), c.route);
    }
}

TEST(CaptureRoute, ACameraFoundWithoutPipeWireAsksItOnlyWhenItsDeviceCannotStream) {
    struct Case {
        const char* what;
        bool canStream;
        bool twinFound;  // PipeWire's answer, when asked
        bool asksPipeWire;
        Route route;
    };
    const Case cases[] = {
        {"free: V4L2, PipeWire never asked", true, true, false, Route::V4l2},
        {"busy, PipeWire offers it", false, true, true, Route::PipeWire},
        {"busy, PipeWire does not offer it: v4l2src says why", false, false, true, Route::V4l2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera::RouteFacts facts{.hasV4l2 = true, .pipeWireAsked = false};
        ASSERT_TRUE(camera::RouteNeedsStreamCheck(facts));
        facts.v4l2CanStreamNow = c.canStream;
        EXPECT_EQ(camera::RouteNeedsPipeWire(facts), c.asksPipeWire);
        if (camera::RouteNeedsPipeWire(facts)) {
            facts.pipeWireAsked = true;
            facts.hasPipeWire = c.twinFound;
        }
        EXPECT_FALSE(camera::RouteNeedsPipeWire(facts));
        EXPECT_EQ(camera::ChooseRoute(facts), c.route);
    }
}

}  // namespace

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

// A route whose elements are missing is dropped, and a camera left with none is not listed; the
// test camera needs its own three.
TEST(CaptureRoute, RoutesSurviveOnlyWithTheirElements) {
    const camera::InstalledElements all{true, true, true, true, true};
    auto without = [&](bool camera::InstalledElements::*element) {
        camera::InstalledElements installed = all;
        installed.*element = false;
        return installed;
    };
    struct Case {
        const char* what;
        camera::InstalledElements installed;
        bool v4l2, pipeWire, testCamera;  // what runs of a camera with both routes
    };
    const Case cases[] = {
        {"everything installed", all, true, true, true},
        {"no v4l2src", without(&camera::InstalledElements::v4l2Source), false, true, true},
        {"no pipewiresrc", without(&camera::InstalledElements::pipeWireSource), true, false, true},
        {"no capsfilter: no camera at all", without(&camera::InstalledElements::capsFilter), false,
         false, false},
        {"no videotestsrc", without(&camera::InstalledElements::testSource), true, true, false},
        {"no videobalance", without(&camera::InstalledElements::colorBalance), true, true, false},
        {"nothing installed", {}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const camera::RunnableRoutes both = camera::RoutesThatCanRun(true, true, c.installed);
        EXPECT_EQ(both.v4l2, c.v4l2);
        EXPECT_EQ(both.pipeWire, c.pipeWire);
        EXPECT_EQ(camera::TestCameraCanRun(c.installed), c.testCamera);
        const camera::RunnableRoutes none = camera::RoutesThatCanRun(false, false, c.installed);
        EXPECT_FALSE(none.v4l2 || none.pipeWire) << "a route the camera lacks never appears";
    }
}

}  // namespace

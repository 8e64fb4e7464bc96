// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// When a snapshot may be taken: once the picture's brightness, exposure and white balance have
// stopped moving after a start or a control change, and in any case after the limit.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "camera/SettledPicture.h"

namespace {

using camera::PictureReading;
using camera::SettleClock;
using camera::SettleWatch;
using camera::Settling;
using std::chrono::milliseconds;

// Whole milliseconds close to 30 frames a second. The frame counts in the tables below turn into
// times through it: 35 frames last 1155 ms, and 95 last 3135 ms, just past the 3000 ms limit.
constexpr milliseconds kFrame{33};

// The empty defaults let a case name just what it needs: {120} reports no control at all, and
// {120, {}, 4000} reports a white balance but no exposure.
struct Frame {
    double brightness;
    std::optional<long> exposure{};
    std::optional<long> whiteBalance{};
};

// Frames at 30 per second from a start at t0; the verdict at the last frame's arrival.
Settling VerdictAfter(const std::vector<Frame>& frames, bool afterStart = true) {
    const SettleClock::time_point t0{std::chrono::seconds(100)};
    SettleWatch watch;
    // The kind of beginning matters for black pictures: four black frames settle after a control
    // change, while ten do not after a start.
    if (afterStart) {
        watch.Started(t0);
    } else {
        watch.ControlChanged(t0);
    }
    SettleClock::time_point at = t0;
    for (const Frame& frame : frames) {
        // Time moves before the frame is added, so the first one arrives 33 ms after t0 and the
        // verdict is asked at exactly the last one's time.
        at += kFrame;
        watch.Add({at, frame.brightness, frame.exposure, frame.whiteBalance});
    }
    return watch.VerdictAt(at);
}

std::vector<Frame> Repeat(Frame frame, int count) {
    return std::vector<Frame>(count, frame);
}

// `first` is taken by value, so the second run is appended to a copy and the joined frames are
// returned.
std::vector<Frame> Then(std::vector<Frame> first, const std::vector<Frame>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A brightness ramp from `from` to `to` over `count` frames.
std::vector<Frame> Ramp(double from, double to, int count) {
    std::vector<Frame> frames;
    // Both ends are included, so count must be at least 2, or the division is by zero. Ramp(20,
    // 130, 30) climbs about 3.8 per frame, well over the 1.7 spread that the noise case accepts
    // across four frames.
    for (int i = 0; i < count; ++i) frames.push_back({from + (to - from) * i / (count - 1)});
    return frames;
}

TEST(SettledPicture, VerdictFollowsTheNewestFrames) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        bool afterStart;
        Settling expected;
    };
    // Four agreeing frames settle and three do not. In the cases with moving controls the
    // brightness stays at 120, so the control alone must hold the verdict back. Exposures of 300
    // and 900 with gaps between them still settle, because a control absent from some of the
    // frames is not compared.
    const Case cases[] = {
        {"a steady picture", Repeat({120}, 4), true, Settling::Settled},
        {"too few frames yet", Repeat({120}, 3), true, Settling::Settling},
        {"small noise within the tolerance",
         {{120}, {121.5}, {120.5}, {119.8}},
         true,
         Settling::Settled},
        {"brightness still ramping", Ramp(20, 130, 30), true, Settling::Settling},
        {"a ramp that has ended", Then(Ramp(20, 130, 30), Repeat({130}, 4)), true,
         Settling::Settled},
        {"black frames right after a start", Repeat({0}, 10), true, Settling::Settling},
        {"black for more than a second: a dark room", Repeat({2}, 35), true, Settling::Settled},
        {"black right after a control change is what the user chose", Repeat({2}, 4), false,
         Settling::Settled},
        {"exposure still moving",
         {{120, 100}, {120, 120}, {120, 140}, {120, 160}},
         true,
         Settling::Settling},
        {"exposure steady", Repeat({120, 300, 4600}, 4), true, Settling::Settled},
        {"white balance still moving",
         {{120, {}, 4000}, {120, {}, 4300}, {120, {}, 4600}, {120, {}, 4900}},
         true,
         Settling::Settling},
        {"a control the camera reports only at times has no say",
         {{120, 300}, {120}, {120, 900}, {120}},
         true,
         Settling::Settled},
        {"the limit passed while still moving", Ramp(0, 250, 95), true, Settling::GaveUp},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerdictAfter(c.frames, c.afterStart), c.expected) << c.what;
    }
}

TEST(SettledPicture, ARestartForgetsTheFramesBeforeIt) {
    const SettleClock::time_point t0{std::chrono::seconds(100)};
    SettleWatch watch;
    watch.Started(t0);
    SettleClock::time_point at = t0;
    for (int i = 0; i < 6; ++i) watch.Add({at += kFrame, 120});
    // The checks after the change mean something only if the watch had settled before it.
    ASSERT_EQ(watch.VerdictAt(at), Settling::Settled);

    // The change comes at the very time of the last verdict, so the switch back to Settling is due
    // to the forgotten frames and not to time passing.
    watch.ControlChanged(at);
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settling) << "no frame since the change";
    watch.Add({at - kFrame, 120});
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settling) << "a frame from before the change";
    // Four frames at the new brightness are enough again; the earlier ones at 120 are not held
    // against them.
    for (int i = 0; i < 4; ++i) watch.Add({at += kFrame, 60});
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settled);
}

TEST(SettledPicture, NoFramesAtAllGiveUpAtTheLimit) {
    const SettleClock::time_point t0{std::chrono::seconds(100)};
    SettleWatch watch;
    watch.Started(t0);
    // The limit is inclusive: one millisecond short still waits, and exactly 3000 ms gives up,
    // with no frame needed to trigger it.
    EXPECT_EQ(watch.VerdictAt(t0 + milliseconds(2999)), Settling::Settling);
    EXPECT_EQ(watch.VerdictAt(t0 + milliseconds(3000)), Settling::GaveUp);
}

}  // namespace

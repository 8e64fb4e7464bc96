// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// When a snapshot may be taken: once the picture's brightness, and the exposure, white balance
// and gain the camera reports, have stopped moving after a start or a control change; a black
// picture not before the stream is older than the limit; and in any case after the limit.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "camera/SettleWatch.h"

namespace {

using camera::ControlReading;
using camera::PictureReading;
using camera::SettleClock;
using camera::SettleWatch;
using camera::Settling;
using std::chrono::milliseconds;

}  // namespace

namespace camera {
void PrintTo(Settling verdict, std::ostream* out) {
    *out << (verdict == Settling::Settled  ? "Settled"
             : verdict == Settling::GaveUp ? "GaveUp"
                                           : "Settling");
}
}  // namespace camera

namespace {

constexpr milliseconds kFrame{33};

struct Frame {
    double brightness;
    std::optional<long> exposure{};
    std::optional<long> whiteBalance{};
    std::optional<long> gain{};
};

// What the settle counts from.
enum class Since {
    Start,
    ChangeOnAnOldStream,   // a control changed ten seconds after the start
    ChangeOnAYoungStream,  // a control changed half a second after the start
};

// Whether the camera's controls are read, as the watch is told.
enum class Controls {
    NotRead,
    ReadWithEachFrame,   // one reading per frame, of the frame's values
    ReadButNoneArrived,  // the camera's controls are read, but no reading has come yet
};

// Frames at 30 per second from the start or change at t0; the verdict at the last frame's arrival.
Settling VerdictAfter(const std::vector<Frame>& frames, Since since = Since::Start,
                      Controls controls = Controls::NotRead) {
    const SettleClock::time_point t0{std::chrono::seconds(100)};
    SettleWatch watch;
    switch (since) {
        case Since::Start:
            watch.Started(t0);
            break;
        case Since::ChangeOnAnOldStream:
            watch.Started(t0 - std::chrono::seconds(10));
            watch.ControlChanged(t0);
            break;
        case Since::ChangeOnAYoungStream:
            watch.Started(t0 - milliseconds(500));
            watch.ControlChanged(t0);
            break;
    }
    watch.ReadsControls(controls != Controls::NotRead);
    SettleClock::time_point at = t0;
    for (const Frame& frame : frames) {
        at += kFrame;
        watch.Add(PictureReading{at, frame.brightness});
        if (controls == Controls::ReadWithEachFrame)
            watch.Add(ControlReading{at, frame.exposure, frame.whiteBalance, frame.gain});
    }
    return watch.VerdictAt(at);
}

std::vector<Frame> Repeat(Frame frame, int count) {
    return std::vector<Frame>(count, frame);
}

std::vector<Frame> Then(std::vector<Frame> first, const std::vector<Frame>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// A brightness ramp from `from` to `to` over `count` frames.
std::vector<Frame> Ramp(double from, double to, int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) frames.push_back({from + (to - from) * i / (count - 1)});
    return frames;
}

// A steady picture whose exposure falls from `from` to `to` over `count` frames.
std::vector<Frame> ExposureRamp(long from, long to, int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) frames.push_back({120, from + (to - from) * i / (count - 1)});
    return frames;
}

TEST(SettleWatch, VerdictFollowsTheNewestFrames) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        Settling expected;
    };
    const Case cases[] = {
        {"a steady picture", Repeat({120}, 4), Settling::Settled},
        {"too few frames yet", Repeat({120}, 3), Settling::Settling},
        {"small noise within the tolerance", {{120}, {121.5}, {120.5}, {119.8}}, Settling::Settled},
        {"brightness still ramping", Ramp(20, 130, 30), Settling::Settling},
        {"a ramp that has ended", Then(Ramp(20, 130, 30), Repeat({130}, 4)), Settling::Settled},
        {"the limit passed while still moving", Ramp(0, 250, 95), Settling::GaveUp},
    };
    for (const Case& c : cases) EXPECT_EQ(VerdictAfter(c.frames), c.expected) << c.what;
}

// Cameras that deliver black frames for seconds after a start look like a dark room: a black
// picture ends the wait only once the stream is older than the limit, never early.
TEST(SettleWatch, ABlackPictureSettlesOnlyOnceTheStreamIsOlderThanTheLimit) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        Since since;
        Settling expected;
    };
    const Case cases[] = {
        {"black frames right after a start", Repeat({0}, 10), Since::Start, Settling::Settling},
        {"black for more than a second", Repeat({2}, 35), Since::Start, Settling::Settling},
        {"black until just before the limit", Repeat({2}, 90), Since::Start, Settling::Settling},
        {"a dark room: black past the limit", Repeat({2}, 91), Since::Start, Settling::Settled},
        {"the picture after a long black run", Then(Repeat({0}, 75), Repeat({120}, 4)),
         Since::Start, Settling::Settled},
        {"just below black is a dim room, not a black picture", Repeat({8}, 4), Since::Start,
         Settling::Settled},
        {"black after a control change on an old stream is what the user chose", Repeat({2}, 4),
         Since::ChangeOnAnOldStream, Settling::Settled},
        {"black after a control change on a young stream", Repeat({2}, 4),
         Since::ChangeOnAYoungStream, Settling::Settling},
        {"black after a control change, once the stream is older than the limit", Repeat({2}, 76),
         Since::ChangeOnAYoungStream, Settling::Settled},
    };
    for (const Case& c : cases) EXPECT_EQ(VerdictAfter(c.frames, c.since), c.expected) << c.what;
}

// Frames whose control readings move by `step` every `every`-th frame from `from`.
std::vector<Frame> Stepping(std::optional<long> Frame::*control, long from, long step, int every,
                            int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
        Frame frame{120};
        frame.*control = from + step * (i / every);
        frames.push_back(frame);
    }
    return frames;
}

// Controls that moved must have stayed within their tolerance for 200 ms: at 30 frames a second,
// the readings of eight frames. Controls that never moved since they were first read need only
// last through the agreeing frames.
TEST(SettleWatch, TheControlsTheCameraReportsMustStopMovingToo) {
    struct Case {
        const char* what;
        std::vector<Frame> frames;
        Since since;
        Controls controls;
        Settling expected;
    };
    const Case cases[] = {
        {"exposure still moving on a steady picture", ExposureRamp(2000, 250, 60), Since::Start,
         Controls::ReadWithEachFrame, Settling::Settling},
        {"exposure at rest for the steady time",
         Then(ExposureRamp(2000, 250, 60), Repeat({120, 250}, 8)), Since::Start,
         Controls::ReadWithEachFrame, Settling::Settled},
        {"exposure at rest for less than the steady time",
         Then(ExposureRamp(2000, 250, 60), Repeat({120, 250}, 6)), Since::Start,
         Controls::ReadWithEachFrame, Settling::Settling},
        {"exposure moving within its tolerance",
         {{120, 300},
          {120, 303},
          {120, 306},
          {120, 302},
          {120, 301},
          {120, 304},
          {120, 300},
          {120, 303}},
         Since::Start,
         Controls::ReadWithEachFrame,
         Settling::Settled},
        {"all three steady", Repeat({120, 300, 4600, 32}, 8), Since::Start,
         Controls::ReadWithEachFrame, Settling::Settled},
        {"all three at rest from the first read: the agreeing frames are enough",
         Repeat({120, 300, 4600, 32}, 4), Since::Start, Controls::ReadWithEachFrame,
         Settling::Settled},
        {"moved once, then at rest for less than the steady time",
         Then({{120, 310}}, Repeat({120, 300}, 4)), Since::Start, Controls::ReadWithEachFrame,
         Settling::Settling},
        {"white balance still moving", Stepping(&Frame::whiteBalance, 4000, 300, 1, 20),
         Since::Start, Controls::ReadWithEachFrame, Settling::Settling},
        {"gain still moving", Stepping(&Frame::gain, 40, 4, 1, 20), Since::Start,
         Controls::ReadWithEachFrame, Settling::Settling},
        // Read twice per change, its newest four readings would agree.
        {"exposure moving slowly, every other frame", Stepping(&Frame::exposure, 800, -12, 2, 20),
         Since::Start, Controls::ReadWithEachFrame, Settling::Settling},
        {"a control missing from some readings has no say",
         Then(Repeat({120, 300}, 4), {{120}, {120, 900}, {120}, {120, 100}}), Since::Start,
         Controls::ReadWithEachFrame, Settling::Settled},
        {"the controls are read but no reading came yet", Repeat({120}, 10), Since::Start,
         Controls::ReadButNoneArrived, Settling::Settling},
        {"controls that are not read have no say", ExposureRamp(2000, 250, 60), Since::Start,
         Controls::NotRead, Settling::Settled},
        {"black with the exposure still moving, long after the start",
         [] {
             std::vector<Frame> frames = Stepping(&Frame::exposure, 900, -100, 1, 8);
             for (Frame& frame : frames) frame.brightness = 2;
             return frames;
         }(),
         Since::ChangeOnAnOldStream, Controls::ReadWithEachFrame, Settling::Settling},
        {"the controls at rest while the picture still brightens",
         [] {
             std::vector<Frame> frames = Ramp(20, 130, 30);
             for (Frame& frame : frames) frame.exposure = 250;
             return frames;
         }(),
         Since::Start, Controls::ReadWithEachFrame, Settling::Settling},
        {"the limit passed while the exposure still moves", ExposureRamp(2000, 250, 95),
         Since::Start, Controls::ReadWithEachFrame, Settling::GaveUp},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VerdictAfter(c.frames, c.since, c.controls), c.expected) << c.what;
}

// A stream that stalls while the exposure still moves (reads follow frames, so none come): the
// time without reads does not count as rest. Once frames and reads come again and agree for the
// steady time, it settles.
TEST(SettleWatch, AStallInTheStreamIsNoRestOfTheControls) {
    const SettleClock::time_point t0{std::chrono::seconds(100)};
    SettleWatch watch;
    watch.Started(t0);
    watch.ReadsControls(true);
    SettleClock::time_point at = t0;
    const auto frame = [&](long exposure) {
        at += kFrame;
        watch.Add(PictureReading{at, 120});
        watch.Add(ControlReading{at, exposure});
    };
    for (long exposure = 900; exposure > 500; exposure -= 20) frame(exposure);
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settling);
    EXPECT_EQ(watch.VerdictAt(at + milliseconds(300)), Settling::Settling) << "during the stall";
    at += milliseconds(300);
    frame(500);
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settling) << "one read after the stall";
    for (int i = 0; i < 8; ++i) frame(500);
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settled);
}

TEST(SettleWatch, ARestartForgetsTheReadingsBeforeIt) {
    const SettleClock::time_point t0{std::chrono::seconds(100)};
    SettleWatch watch;
    watch.Started(t0 - std::chrono::seconds(10));
    watch.ControlChanged(t0);
    watch.ReadsControls(true);
    SettleClock::time_point at = t0;
    for (int i = 0; i < 8; ++i) {
        watch.Add(PictureReading{at += kFrame, 120});
        watch.Add(ControlReading{at, 250});
    }
    ASSERT_EQ(watch.VerdictAt(at), Settling::Settled);

    watch.ControlChanged(at);
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settling) << "no frame since the change";
    watch.Add(PictureReading{at - kFrame, 120});
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settling) << "a frame from before the change";
    watch.ReadsControls(true);
    for (int i = 0; i < 4; ++i) watch.Add(PictureReading{at += kFrame, 60});
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settling) << "no control reading since the change";
    const SettleClock::time_point changed = at - 4 * kFrame;
    const milliseconds steady = camera::SettleRule{}.controlsSteadyFor;
    watch.Add(ControlReading{changed - milliseconds(300), 400});
    EXPECT_EQ(watch.VerdictAt(changed + steady), Settling::Settling)
        << "a control reading from before the change";
    watch.Add(ControlReading{changed, 300});
    watch.Add(ControlReading{changed + milliseconds(1), 400});
    watch.Add(ControlReading{changed + steady - milliseconds(50), 400});
    EXPECT_EQ(watch.VerdictAt(changed + steady), Settling::Settling)
        << "steady for less than the steady time since it moved";
    EXPECT_EQ(watch.VerdictAt(changed + milliseconds(1) + steady), Settling::Settling)
        << "two reads over the steady time are too few to call it rest";
    watch.Add(ControlReading{changed + steady - milliseconds(20), 400});
    watch.Add(ControlReading{changed + steady - milliseconds(1), 400});
    EXPECT_EQ(watch.VerdictAt(changed + milliseconds(1) + steady), Settling::Settled)
        << "steady for the steady time, read fewer times than frames came";

    watch.ControlChanged(at);
    for (int i = 0; i < 4; ++i) watch.Add(PictureReading{at += kFrame, 60});
    EXPECT_EQ(watch.VerdictAt(at), Settling::Settled)
        << "a change starts with the controls not read, until the watch is told they are";
}

// The limit counts from the latest start or control change, frames or none: the graph's verdict
// ends a snapshot's wait by itself.
TEST(SettleWatch, TheLimitCountsFromTheLatestStartOrChange) {
    const SettleClock::time_point t0{std::chrono::seconds(100)};
    SettleWatch watch;
    watch.Started(t0);
    watch.ReadsControls(true);
    EXPECT_EQ(watch.VerdictAt(t0 + milliseconds(2999)), Settling::Settling);
    EXPECT_EQ(watch.VerdictAt(t0 + milliseconds(3000)), Settling::GaveUp);

    watch.ControlChanged(t0 + milliseconds(2000));
    EXPECT_EQ(watch.VerdictAt(t0 + milliseconds(4999)), Settling::Settling);
    EXPECT_EQ(watch.VerdictAt(t0 + milliseconds(5000)), Settling::GaveUp);
}

}  // namespace

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Tells when a camera's picture has settled after a start or a control change: its brightness
// and, where the camera reports them, its automatic exposure, white balance and gain have stopped
// moving, so a snapshot taken now looks like the ones after it. Fed one picture reading per frame
// and one control reading per read of the camera's controls, each stream in the order it came.
// Pure; one thread at a time.

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace camera {

using SettleClock = std::chrono::steady_clock;

// What one frame says about the picture's settling.
struct PictureReading {
    SettleClock::time_point at;  // when the frame arrived
    double meanBrightness = 0;   // mean luma, 0 (black) .. 255 (white)
};

// The camera's own values of the controls its automatic modes move, read at one moment; a control
// whose automatic mode is off, or that the camera does not report, is left out.
struct ControlReading {
    SettleClock::time_point at;  // when the read began
    std::optional<long> exposure{};
    std::optional<long> whiteBalance{};
    std::optional<long> gain{};
};

struct SettleRule {
    // The newest frames whose readings must agree before the picture counts as settled.
    std::size_t framesInAgreement = 4;
    // How far the mean brightness may move across those readings (of 255).
    double brightnessTolerance = 2.0;
    // How long the exposure, white balance and gain, where they are read, must have stayed
    // within their tolerance: a camera's automatic modes may move them only every few frames,
    // and their reads need not come once per frame, but as many reads as agreeing frames must
    // fall in that time. Controls that never moved since they were first read need only last
    // through the agreeing frames.
    std::chrono::milliseconds controlsSteadyFor{200};
    // How far they may move in that time, as a share of their value.
    double controlTolerance = 0.02;
    // A steady picture this dark settles only once the stream is older than the limit: many
    // sensors deliver black frames for seconds after a start, which look as steady as a dark
    // room. A dark room then costs the whole wait; a black snapshot of a lit one costs more.
    double blackBrightness = 8.0;
    // After this long from the start or the control change the newest frame is taken as it is.
    std::chrono::milliseconds limit{3000};
};

enum class Settling {
    Settling,  // wait for more frames
    Settled,   // take the newest frame
    GaveUp,    // the limit passed: take the newest frame anyway
};

class SettleWatch {
public:
    explicit SettleWatch(SettleRule rule = {});

    // The camera started at `now`: earlier readings no longer count, and the stream is new.
    void Started(SettleClock::time_point now);
    // A control changed at `now`: earlier readings no longer count; the stream keeps its age.
    void ControlChanged(SettleClock::time_point now);
    // Whether the camera's automatic controls are read while this settle lasts; until they are
    // (or after a start or control change, which set this back to false), the picture alone
    // decides. While they are, the picture settles only once their readings have stayed within
    // their tolerance for the rule's time.
    void ReadsControls(bool reads);
    void Add(const PictureReading& reading);
    void Add(const ControlReading& reading);

    // The verdict at `now`, from the readings since the last start or control change.
    Settling VerdictAt(SettleClock::time_point now) const;

private:
    void Restart(SettleClock::time_point now);
    bool PictureAgrees() const;
    bool ControlsSteady(SettleClock::time_point now) const;
    bool StreamOlderThanLimit(SettleClock::time_point now) const;

    SettleRule rule_;
    SettleClock::time_point since_{};
    // When the stream started; unknown (taken as long ago) before the first start.
    std::optional<SettleClock::time_point> streamStart_;
    bool readsControls_ = false;
    std::deque<PictureReading> pictures_;
    std::deque<ControlReading> controls_;
    // The first control reading since the restart, and whether any since moved away from it.
    std::optional<ControlReading> firstControls_;
    bool controlsMoved_ = false;
};

}  // namespace camera

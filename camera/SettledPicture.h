// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Tells when a camera's picture has settled after a start or a control change: its automatic
// exposure and white balance have stopped moving, so a snapshot taken now looks like the ones
// after it. Fed one reading per frame, in the order the frames came. Pure; one thread at a time.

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
    // The camera's own exposure and white-balance values, where it reports them while they move
    // under automatic control.
    std::optional<long> exposure{};
    std::optional<long> whiteBalance{};
};

struct SettleRule {
    // The newest readings that must agree before the picture counts as settled.
    std::size_t framesInAgreement = 4;
    // How far the mean brightness may move across those readings (of 255).
    double brightnessTolerance = 2.0;
    // How far the exposure or white balance may move across them, as a share of their value.
    double controlTolerance = 0.02;
    // Many sensors deliver black frames right after a start; a steady black picture that soon
    // is not settled yet. Later it is simply a dark room.
    double blackBrightness = 8.0;
    std::chrono::milliseconds blackAfterStart{1000};
    // After this long the newest frame is taken as it is.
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

    // The camera started at `now`: earlier readings no longer count.
    void Started(SettleClock::time_point now);
    // A control changed at `now`: earlier readings no longer count (no black-frame grace).
    void ControlChanged(SettleClock::time_point now);
    void Add(const PictureReading& reading);

    // The verdict at `now`, from the readings since the last start or control change.
    Settling VerdictAt(SettleClock::time_point now) const;

private:
    void Restart(SettleClock::time_point now, bool afterStart);
    bool ReadingsAgree() const;

    SettleRule rule_;
    SettleClock::time_point since_{};
    bool afterStart_ = false;
    std::deque<PictureReading> newest_;
};

}  // namespace camera

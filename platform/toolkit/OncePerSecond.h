// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Lets a repeated event through at most once a second, for log lines about something that can
// happen with every frame (a damaged frame, a camera's warning). Not synchronised: one thread
// uses an object, or its owner's lock guards it.

#include <chrono>
#include <optional>

namespace toolkit {

class OncePerSecond {
public:
    using Clock = std::chrono::steady_clock;

    // True the first time, then once a second or more has passed since the last true.
    bool Due(Clock::time_point now = Clock::now()) {
        if (last_ && now - *last_ < std::chrono::seconds(1)) return false;
        last_ = now;
        return true;
    }

private:
    std::optional<Clock::time_point> last_;
};

}  // namespace toolkit

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// When a series takes its pictures. Shots fall on the clock: on the multiples of the interval
// counted from 1970-01-01 00:00 in local time, so an interval that divides a day starts again
// at each local midnight (every minute at :00, every hour on the hour, `--every 1d` at
// midnight) and several series of the same interval line up. The first shot is the first such
// time after the start. A shot whose time has passed by more than half an interval (a slow
// shot before it, a suspended machine) is skipped and counted, never taken late or twice to
// catch up. The wall clock jumping against the steady clock (NTP, a change of daylight saving
// time, a resume) re-aligns the schedule on the new time without a burst.
// Plain C++ over readings of the clocks that the caller makes, so a test drives it with a fake
// clock; one thread.

#include <optional>

#include "series/Duration.h"
#include "series/TimeWindow.h"

namespace series {

// The clocks at one moment.
struct ClockReading {
    Millis utc = 0;        // the wall clock: milliseconds since 1970-01-01 00:00 UTC
    Millis utcOffset = 0;  // local time's offset from UTC at that moment (daylight saving in it)
    Millis steady = 0;     // a clock that never jumps, in milliseconds from any origin
    Millis Local() const { return utc + utcOffset; }
};

struct ScheduleRules {
    Millis interval = kSecond;
    std::optional<TimeWindow> window;  // --between; none: all day
    std::optional<Millis> lasting;     // --for, counted on the wall clock from the start
};

// What the series does next.
struct ScheduleStep {
    enum class Action {
        Shoot,  // take the picture of `slot` now
        Wait,   // ask again after `wait`
        End,    // --for has passed, or no shot time ever falls inside the window
    };
    Action action = Action::Wait;
    Millis slot = 0;    // Shoot: the shot's time on the local clock (as Local() counts it)
    Millis lateBy = 0;  // Shoot: how long after `slot` it is taken
    Millis wait = 0;    // Wait: steady milliseconds to sleep, at most kLongestNap
    Millis untilShot = 0;  // Wait: milliseconds to the next shot time (a nap may end before)
    // Since the step before: shot times inside the window that passed without a picture (late,
    // asleep, the clock moved forward), and how far the wall clock jumped (0: it did not).
    long missed = 0;
    Millis clockJump = 0;
};

class Schedule {
public:
    // A wait never exceeds this, so a jump of the wall clock is seen within it whatever the
    // interval: a steady timer knows nothing of the wall clock.
    static constexpr Millis kLongestNap = kMinute;
    // A difference between the two clocks' progress below this is the timer's own slack.
    static constexpr Millis kJumpTolerance = kSecond;

    Schedule(const ScheduleRules& rules, const ClockReading& start);

    // What to do at `now`. After a Shoot the caller takes the picture and asks again.
    ScheduleStep Next(const ClockReading& now);

    // The shot time the schedule waits for (local clock), for the log.
    Millis NextShot() const;

private:
    Millis SlotAtOrBefore(Millis local) const;
    Millis SlotAtOrAfter(Millis local) const;
    bool InWindow(Millis slot) const;
    // The first shot time at or after `slot` that falls inside the window; nullopt when none
    // does within a long search (an interval that never meets the window).
    std::optional<Millis> FirstInWindow(Millis slot) const;
    // Shot times inside the window strictly between `after` and `before`.
    long InWindowBetween(Millis after, Millis before) const;

    ScheduleRules rules_;
    Millis endUtc_ = 0;
    ClockReading previous_;
    Millis lastSlot_ = 0;  // the last shot time decided: taken, skipped or outside the window
};

}  // namespace series

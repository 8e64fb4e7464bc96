// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The hours of the day in which a series takes pictures (`--between 06:30-20:00`), in local
// time; a window whose end comes before its start runs across midnight (`22:00-06:00`). Plain
// C++, any thread.

#include <optional>
#include <string_view>

#include "series/Duration.h"

namespace series {

struct TimeWindow {
    Millis start = 0;  // from local midnight, inclusive
    Millis end = 0;    // from local midnight, exclusive; below `start`: the next day's

    // Whether `timeOfDay` (milliseconds from local midnight, 0 to a day) is inside.
    bool Contains(Millis timeOfDay) const;
    // The first local time at or after `localTime` (milliseconds from the local epoch, see
    // Schedule.h) at which the window is open.
    Millis NextOpening(Millis localTime) const;
};

// "HH:MM-HH:MM" (hours 0 to 24, "24:00" only as an end); nullopt for anything else or for a
// window of no length (start equal to end).
std::optional<TimeWindow> ParseTimeWindow(std::string_view text);

// Milliseconds from the local midnight before `localTime`.
Millis TimeOfDay(Millis localTime);

}  // namespace series

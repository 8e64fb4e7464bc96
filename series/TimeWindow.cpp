// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/TimeWindow.h"

namespace series {
namespace {

// "HH:MM" as milliseconds from midnight; exactly two digits each, as the clock shows them, or
// one digit for the hour.
std::optional<Millis> ClockTime(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2 || text.size() != colon + 3)
        return std::nullopt;
    int hours = 0, minutes = 0;
    for (std::size_t i = 0; i < colon; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        hours = hours * 10 + (text[i] - '0');
    }
    for (std::size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        minutes = minutes * 10 + (text[i] - '0');
    }
    if (minutes > 59 || hours > 24 || (hours == 24 && minutes != 0)) return std::nullopt;
    return hours * kHour + minutes * kMinute;
}

}  // namespace

Millis TimeOfDay(Millis localTime) {
    const Millis rest = localTime % kDay;
    return rest < 0 ? rest + kDay : rest;
}

bool TimeWindow::Contains(Millis timeOfDay) const {
    if (start < end) return timeOfDay >= start && timeOfDay < end;
    return timeOfDay >= start || timeOfDay < end;
}

Millis TimeWindow::NextOpening(Millis localTime) const {
    const Millis now = TimeOfDay(localTime);
    if (Contains(now)) return localTime;
    const Millis midnight = localTime - now;
    return now < start ? midnight + start : midnight + kDay + start;
}

std::optional<TimeWindow> ParseTimeWindow(std::string_view text) {
    const std::size_t dash = text.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::optional<Millis> start = ClockTime(text.substr(0, dash));
    const std::optional<Millis> end = ClockTime(text.substr(dash + 1));
    if (!start || !end || *start == kDay) return std::nullopt;
    // "24:00" stays a day's length, so "00:00-24:00" is the whole day and "20:00-24:00" ends
    // at midnight.
    if (*start == *end) return std::nullopt;
    return TimeWindow{*start, *end};
}

}  // namespace series

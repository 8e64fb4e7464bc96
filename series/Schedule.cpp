// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/Schedule.h"

#include <algorithm>
#include <cstdlib>

namespace series {
namespace {

Millis FloorDiv(Millis value, Millis divisor) {
    const Millis quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

}  // namespace

Schedule::Schedule(const ScheduleRules& rules, const ClockReading& start)
    : rules_(rules), previous_(start) {
    rules_.interval = std::max<Millis>(rules_.interval, 1);
    if (rules_.lasting) endUtc_ = start.utc + *rules_.lasting;
    // The first shot is the first shot time after the start; one that is exactly now is taken.
    lastSlot_ = SlotAtOrAfter(start.Local()) - rules_.interval;
}

Millis Schedule::SlotAtOrBefore(Millis local) const {
    return FloorDiv(local, rules_.interval) * rules_.interval;
}

Millis Schedule::SlotAtOrAfter(Millis local) const {
    const Millis before = SlotAtOrBefore(local);
    return before == local ? before : before + rules_.interval;
}

bool Schedule::InWindow(Millis slot) const {
    return !rules_.window || rules_.window->Contains(TimeOfDay(slot));
}

std::optional<Millis> Schedule::FirstInWindow(Millis slot) const {
    // An interval that is not a whole fraction of a day meets the window at a different time
    // each day; a few thousand tries cover every pattern a person would choose.
    for (int tries = 0; tries < 4096; ++tries) {
        if (InWindow(slot)) return slot;
        slot = SlotAtOrAfter(rules_.window->NextOpening(slot));
        if (InWindow(slot)) return slot;
        slot += rules_.interval;
    }
    return std::nullopt;
}

long Schedule::InWindowBetween(Millis after, Millis before) const {
    const Millis between = (before - after) / rules_.interval - 1;
    if (between <= 0) return 0;
    if (!rules_.window) return static_cast<long>(between);
    // Counted one by one while that is cheap; past that, as the window's share of a day.
    if (between <= 100000) {
        long inside = 0;
        for (Millis slot = after + rules_.interval; slot < before; slot += rules_.interval)
            inside += InWindow(slot) ? 1 : 0;
        return inside;
    }
    const TimeWindow& window = *rules_.window;
    const Millis open =
        window.start < window.end ? window.end - window.start : kDay - window.start + window.end;
    return static_cast<long>(static_cast<double>(between) * open / kDay);
}

Millis Schedule::NextShot() const {
    return FirstInWindow(lastSlot_ + rules_.interval).value_or(lastSlot_ + rules_.interval);
}

ScheduleStep Schedule::Next(const ClockReading& now) {
    ScheduleStep step;
    const Millis drift = (now.Local() - previous_.Local()) - (now.steady - previous_.steady);
    previous_ = now;
    const Millis local = now.Local();
    if (std::llabs(drift) > kJumpTolerance) {
        step.clockJump = drift;
        // Back in time: the shot times already passed come round again; they are not taken
        // twice, the series goes on from the next one on the new clock.
        if (drift < 0) lastSlot_ = std::min(lastSlot_, SlotAtOrBefore(local));
    }
    if (rules_.lasting && now.utc >= endUtc_) {
        step.action = ScheduleStep::Action::End;
        return step;
    }

    const Millis slot = SlotAtOrBefore(local);
    if (slot > lastSlot_) {
        step.missed = InWindowBetween(lastSlot_, slot);
        const Millis late = local - slot;
        lastSlot_ = slot;
        if (InWindow(slot)) {
            if (2 * late <= rules_.interval) {
                step.action = ScheduleStep::Action::Shoot;
                step.slot = slot;
                step.lateBy = late;
                return step;
            }
            ++step.missed;
        }
    }

    const std::optional<Millis> next = FirstInWindow(lastSlot_ + rules_.interval);
    if (!next) {
        step.action = ScheduleStep::Action::End;
        return step;
    }
    Millis wait = std::clamp<Millis>(*next - local, 0, kLongestNap);
    if (rules_.lasting) wait = std::min(wait, std::max<Millis>(endUtc_ - now.utc, 0));
    step.action = ScheduleStep::Action::Wait;
    step.wait = wait;
    step.untilShot = *next - local;
    return step;
}

}  // namespace series

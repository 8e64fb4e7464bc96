// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The schedule on a fake clock: each case starts a series at a local time, lets a fake machine
// run it (each shot taking a set time, the wall clock jumping at set moments) and lists the
// shots it took, as local times, with the shots it reported missed and the jumps it saw.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "series/Schedule.h"

namespace {

using series::ClockReading;
using series::kDay;
using series::kHour;
using series::kMinute;
using series::kSecond;
using series::Millis;
using series::Schedule;
using series::ScheduleRules;
using series::ScheduleStep;

// Day 0 of every case: midnight UTC, 20440 days after 1970-01-01.
constexpr Millis kDayZero = 20440 * kDay;

// The wall clock (and the local offset) moves by this at `at` steady milliseconds after the start.
// A case names only what it sets (designated initializers); the rest is none.
struct ClockJump {
    Millis at;
    // Added to the UTC time alone. The steady clock does not see it, which is how a suspend or a
    // corrected clock looks to the schedule.
    Millis wall;
    // Added to the local offset, as when daylight saving ends: local time goes back while UTC runs
    // on.
    Millis offset = 0;
};

struct Case {
    // Also the name of the generated test, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    ScheduleRules rules;
    Millis start;                    // local time from day 0's midnight
    Millis runFor;                   // steady milliseconds of the run
    std::vector<std::string> shots;  // local "D HH:MM:SS[.mmm]", D the day from day 0
    // The sum of what all steps report as missed.
    long missed = 0;
    // The jumps the schedule should report, in order; a clock set back gives a negative number.
    std::vector<Millis> jumps = {};
    Millis shotTakes = 0;
    // Must be sorted by time, since RunCase goes through the list once from front to back.
    std::vector<ClockJump> clockJumps = {};
    Millis utcOffset = 0;
    bool ends = false;  // the schedule itself ends the run
};

// Writes a local time as the case tables do, so that a failure shows readable times.
std::string LocalText(Millis local) {
    const Millis sinceDayZero = local - kDayZero;
    // Division rounds towards zero and would put a time shortly before day 0 on day 0. Every
    // earlier time is therefore written as day -1.
    const Millis day = sinceDayZero >= 0 ? sinceDayZero / kDay : -1;
    const Millis ofDay = series::TimeOfDay(local);
    char text[64];
    const int ms = static_cast<int>(ofDay % 1000);
    int length =
        std::snprintf(text, sizeof text, "%lld %02d:%02d:%02d", static_cast<long long>(day),
                      static_cast<int>(ofDay / kHour), static_cast<int>(ofDay / kMinute % 60),
                      static_cast<int>(ofDay / kSecond % 60));
    // Milliseconds appear only when there are some: 500 ms after ten gives 0 10:00:00.500, the
    // full second just 0 10:00:00.
    if (ms) std::snprintf(text + length, sizeof text - length, ".%03d", ms);
    return text;
}

// What a run really did, in the same form as the expectations of its Case.
struct CaseRun {
    std::vector<std::string> shots;
    long missed = 0;
    std::vector<Millis> jumps;
    bool ended = false;
    Millis longestWait = 0;
};

// Plays the machine: it asks the schedule for the next step, carries it out by moving the fake
// clock, and asks again until the time is up or the schedule ends. No real time passes.
CaseRun RunCase(const Case& c) {
    // The start is given in local time, so the offset is subtracted to get UTC: 15:00 at an offset
    // of one hour is 14:00 UTC. The steady clock starts from a number of its own, and only
    // differences of it are used here.
    ClockReading clock{kDayZero + c.start - c.utcOffset, c.utcOffset, 1000000};
    const Millis steadyEnd = clock.steady + c.runFor;
    const Millis steadyStart = clock.steady;
    // The first jump not yet applied; it only moves forward, so each jump happens once.
    std::size_t nextJump = 0;
    // Moves both clocks on by `ms`, applying the jumps that fall inside.
    const auto advance = [&](Millis ms) {
        const Millis until = clock.steady + ms;
        // A jump that falls exactly on the end of the step is applied in this step.
        while (nextJump < c.clockJumps.size() && steadyStart + c.clockJumps[nextJump].at <= until) {
            const ClockJump& jump = c.clockJumps[nextJump++];
            // First both clocks run up to the moment of the jump, and only then does the wall
            // clock change. A jump in the middle of a wait thus reaches the schedule at its next
            // call, as on a real machine.
            const Millis step = steadyStart + jump.at - clock.steady;
            clock.steady += step, clock.utc += step;
            // The steady time is left alone, so the length of the run does not change with the
            // wall clock.
            clock.utc += jump.wall, clock.utcOffset += jump.offset;
        }
        const Millis rest = until - clock.steady;
        clock.steady += rest, clock.utc += rest;
    };
    Schedule schedule(c.rules, clock);
    CaseRun run;
    // The step limit ends a run in which time stands still, since a shot that takes no time does
    // not move the clock.
    for (int steps = 0; clock.steady < steadyEnd && steps < 1000000; ++steps) {
        const ScheduleStep step = schedule.Next(clock);
        run.missed += step.missed;
        // Zero means that the schedule saw no jump.
        if (step.clockJump) run.jumps.push_back(step.clockJump);
        switch (step.action) {
            case ScheduleStep::Action::Shoot:
                // A shot may be late by half the interval at most. With 10 seconds between shots
                // and 14 for each, the shot of 10:00:20 starts at 10:00:24 and is taken. The next
                // would start at 10:00:38, 8 seconds late, so it counts as missed and 10:00:40
                // follows.
                EXPECT_LE(2 * step.lateBy, c.rules.interval) << c.name;
                // Lists the time the shot was due and not the time it was taken, so a late shot
                // still shows its place on the clock.
                run.shots.push_back(LocalText(step.slot));
                advance(c.shotTakes);
                break;
            case ScheduleStep::Action::Wait:
                EXPECT_GT(step.wait, 0) << c.name << ": a wait of nothing spins";
                run.longestWait = std::max(run.longestWait, step.wait);
                advance(step.wait);
                break;
            case ScheduleStep::Action::End:
                // Tells a schedule that ended by itself from a run whose time was up.
                run.ended = true;
                return run;
        }
    }
    return run;
}

// Both hours are included: Hourly(0, 22, 23) gives 0 22:00:00 and 0 23:00:00.
std::vector<std::string> Hourly(int day, int from, int to) {
    std::vector<std::string> shots;
    for (int hour = from; hour <= to; ++hour) {
        char text[32];
        std::snprintf(text, sizeof text, "%d %02d:00:00", day, hour);
        shots.push_back(text);
    }
    return shots;
}

// Takes the first list by value, so calls can be nested and the caller's list stays as it was.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<Case>& Cases() {
    // In the suspend case the clock goes from 10:02:30 to 11:02:30. The shots from 10:03 to 11:02
    // are the 60 missed ones, and 11:03 is the next taken. A series lasting 5 minutes from 10:00
    // leaves out 10:05, because the end is not included. Daily shots fall on local midnight, so a
    // window from 6:00 to 7:00 can hold none and the schedule ends at once instead of waiting for
    // ever.
    static const std::vector<Case> cases = {
        {.name = "EveryMinuteOnTheMinute",
         .rules = {.interval = kMinute},
         .start = 10 * kHour + 20 * kSecond,
         .runFor = 3 * kMinute + 30 * kSecond,
         .shots = {"0 10:01:00", "0 10:02:00", "0 10:03:00"}},
        {.name = "AStartOnAShotTimeTakesIt",
         .rules = {.interval = 500},
         .start = 10 * kHour,
         .runFor = 1400,
         .shots = {"0 10:00:00", "0 10:00:00.500", "0 10:00:01"}},
        {.name = "HourlyWaitsForTheHour",
         .rules = {.interval = kHour},
         .start = 9 * kHour + 59 * kMinute + 59500,
         .runFor = kHour,
         .shots = {"0 10:00:00"}},
        {.name = "DailyAtLocalMidnightEastOfUtc",
         .rules = {.interval = kDay},
         .start = 15 * kHour,
         .runFor = 2 * kDay,
         .shots = {"1 00:00:00", "2 00:00:00"},
         .utcOffset = kHour},
        {.name = "SevenMinutesCountFromTheEpoch",
         .rules = {.interval = 7 * kMinute},
         .start = 0,
         .runFor = 15 * kMinute,
         // 20440 days is 4204800 shots of 7 minutes: day 0 starts on one.
         .shots = {"0 00:00:00", "0 00:07:00", "0 00:14:00"}},
        {.name = "AShotLateByUpToHalfIsTaken",
         .rules = {.interval = 10 * kSecond},
         .start = 10 * kHour + 5 * kSecond,
         .runFor = 40 * kSecond,
         .shots = {"0 10:00:10", "0 10:00:20", "0 10:00:40"},
         .missed = 1,
         .shotTakes = 14 * kSecond},
        {.name = "AShotLateByMoreThanHalfIsSkipped",
         .rules = {.interval = 10 * kSecond},
         .start = 10 * kHour + 5 * kSecond,
         .runFor = 50 * kSecond,
         .shots = {"0 10:00:10", "0 10:00:30", "0 10:00:50"},
         .missed = 2,
         .shotTakes = 16 * kSecond},
        {.name = "ForEndsTheSeries",
         .rules = {.interval = kMinute, .lasting = 5 * kMinute},
         .start = 10 * kHour,
         .runFor = kHour,
         .shots = {"0 10:00:00", "0 10:01:00", "0 10:02:00", "0 10:03:00", "0 10:04:00"},
         .ends = true},
        {.name = "WindowAcrossMidnight",
         .rules = {.interval = kHour, .window = series::TimeWindow{22 * kHour, 6 * kHour}},
         .start = 20 * kHour + 30 * kMinute,
         .runFor = 26 * kHour,
         .shots = Join(Join(Hourly(0, 22, 23), Hourly(1, 0, 5)), {"1 22:00:00"})},
        {.name = "WindowClosesAndOpensTheNextDay",
         .rules = {.interval = 30 * kMinute,
                   .window = series::TimeWindow{6 * kHour + 30 * kMinute, 20 * kHour}},
         .start = 19 * kHour + 10 * kMinute,
         .runFor = 11 * kHour + 30 * kMinute,
         .shots = {"0 19:30:00", "1 06:30:00"}},
        {.name = "AWindowNoShotTimeMeetsEnds",
         .rules = {.interval = kDay, .window = series::TimeWindow{6 * kHour, 7 * kHour}},
         .start = 10 * kHour,
         .runFor = 3 * kDay,
         .shots = {},
         .ends = true},
        {.name = "ASuspendForwardTakesOneShotNotABurst",
         .rules = {.interval = kMinute},
         .start = 10 * kHour + 30 * kSecond,
         .runFor = 3 * kMinute + 31 * kSecond,
         .shots = {"0 10:01:00", "0 10:02:00", "0 11:03:00", "0 11:04:00"},
         .missed = 60,
         .jumps = {kHour},
         .clockJumps = {{.at = 2 * kMinute, .wall = kHour}}},
        {.name = "DaylightSavingEndsTheHourComesAgainWithoutABurst",
         .rules = {.interval = 15 * kMinute},
         // 01:50 becomes 00:50: the next shot is the next quarter on the new clock, 01:00.
         .start = kHour + 40 * kMinute,
         .runFor = 51 * kMinute,
         .shots = {"0 01:45:00", "0 01:00:00", "0 01:15:00", "0 01:30:00"},
         .jumps = {-kHour},
         .clockJumps = {{.at = 10 * kMinute, .wall = 0, .offset = -kHour}},
         .utcOffset = 2 * kHour},
        {.name = "ClockSetBackByMinutesRealignsOnTheNewTime",
         .rules = {.interval = 10 * kSecond},
         .start = 10 * kHour + 5 * kSecond,
         .runFor = 35 * kSecond,
         // The new 10:00:20 is another moment than the first: it is taken.
         .shots = {"0 10:00:10", "0 10:00:20", "0 10:00:20"},
         .jumps = {-15 * kSecond},
         .clockJumps = {{.at = 17 * kSecond, .wall = -15 * kSecond}}},
        {.name = "ASlewWithinTheToleranceIsNoJump",
         .rules = {.interval = 10 * kSecond},
         .start = 10 * kHour + 5 * kSecond,
         .runFor = 20 * kSecond,
         .shots = {"0 10:00:10", "0 10:00:20"},
         .clockJumps = {{.at = 12 * kSecond, .wall = 300}}},
    };
    return cases;
}

// GoogleTest finds this function through the type's namespace and prints the name instead of the
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Adds nothing of its own; it only ties the Case parameter to the test.
class ScheduleOnAFakeClock : public ::testing::TestWithParam<Case> {};

TEST_P(ScheduleOnAFakeClock, TakesTheShotsOnTheClock) {
    const Case& c = GetParam();
    // Each case has its own clock and schedule, so the cases do not depend on their order.
    const CaseRun run = RunCase(c);
    EXPECT_EQ(run.shots, c.shots);
    EXPECT_EQ(run.missed, c.missed);
    EXPECT_EQ(run.jumps, c.jumps);
    // A series that runs on past its time is as wrong as one that ends early, so both answers are
    // checked.
    EXPECT_EQ(run.ended, c.ends);
    // The schedule learns of a changed clock only when it is asked again. A limit on each wait
    // therefore limits how long a jump can go unnoticed, even with hours until the next shot.
    EXPECT_LE(run.longestWait, Schedule::kLongestNap);
}

// Names each test after its case, so that a single one can be picked with a filter and a failure
// says which it was.
INSTANTIATE_TEST_SUITE_P(Cases, ScheduleOnAFakeClock, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

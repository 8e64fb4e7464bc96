// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// What a series takes from the user's words: durations, space floors, time windows and name
// patterns, each as a table of what is typed and what it means (or that it is refused).
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "series/Duration.h"
#include "series/FileNames.h"
#include "series/TimeWindow.h"

namespace {

using series::kDay;
using series::kHour;
using series::kMinute;
using series::kSecond;
using series::Millis;

// A number without a unit is in seconds, and spaces around the number and the unit are allowed.
// The result is in whole milliseconds, so 0.0004 seconds comes to nothing and is refused like 0.
// Exponents, inf and nan are refused, although common number parsers take them. There is an upper
// limit too: 200 weeks pass, 99999 days do not.
TEST(Durations, AsTyped) {
    const struct {
        const char* text;
        // No value means that the text is refused.
        std::optional<Millis> millis;
    } cases[] = {
        {"90", 90 * kSecond},
        {"0.5", 500},
        {"5min", 5 * kMinute},
        {"5m", 5 * kMinute},
        {"1h", kHour},
        {"3d", 3 * kDay},
        {"1.5h", 90 * kMinute},
        {"30 s", 30 * kSecond},
        {" 2 weeks ", 14 * kDay},
        {"50ms", 50},
        {".05", 50},
        {"0.0004", std::nullopt},
        {"0", std::nullopt},
        {"-5", std::nullopt},
        {"", std::nullopt},
        {"min", std::nullopt},
        {"5 parsecs", std::nullopt},
        {"1e3", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"1.2.3", std::nullopt},
        {"5minutes", 5 * kMinute},
        {"200w", 200 * 7 * kDay},
        {"99999d", std::nullopt},
    };
    for (const auto& c : cases) {
        // The quotes make an empty text and outer spaces visible in a failure message.
        EXPECT_EQ(series::ParseDuration(c.text), c.millis) << '"' << c.text << '"';
    }
}

// The unit follows the size of the duration. A fraction of a second is written with three
// decimals, so 1500 gives 1.500s, while 90 seconds become 1.5min.
TEST(Durations, WrittenBackForTheLog) {
    const struct {
        Millis millis;
        const char* text;
    } cases[] = {{50, "50ms"},  {1500, "1.500s"}, {90 * kSecond, "1.5min"},
                 {kHour, "1h"}, {3 * kDay, "3d"}, {5 * kMinute, "5min"}};
    for (const auto& c : cases) {
        // The caller supplies the memory for the text; here it lives until the comparison is done.
        char buffer[32];
        EXPECT_EQ(series::FormatDurationInto(c.millis, buffer), c.text) << c.millis;
    }
}

// The i in a unit makes it a power of 1024: 2GiB is 2147483648 bytes, while 1G is 1000000000. A
// percentage is taken of the whole file system, so 5% of 10^12 bytes is 5 * 10^10. Zero is a valid
// floor, but a negative one or more than 100% is refused.
TEST(SpaceFloors, AsTyped) {
    const struct {
        const char* text;
        bool valid;
        std::uint64_t bytesOfATerabyte;  // the floor on a file system of 10^12 bytes
    } cases[] = {
        {"2GiB", true, 2ull << 30},
        {"500MB", true, 500000000},
        {"1G", true, 1000000000},
        {"5%", true, 50000000000},
        {"0.5%", true, 5000000000},
        {"4096", true, 4096},
        {"0", true, 0},
        {"101%", false, 0},
        {"-1G", false, 0},
        {"2 GiB", true, 2ull << 30},
        {"2XB", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases) {
        const auto floor = series::ParseSpaceFloor(c.text);
        // A wrong verdict ends the test here, before a missing floor could be read.
        ASSERT_EQ(floor.has_value(), c.valid) << c.text;
        // For a refused text there is no floor to measure, and the byte count in its row goes
        // unused.
        if (floor) {
            EXPECT_EQ(floor->BytesOf(1000000000000ull), c.bytesOfATerabyte) << c.text;
        }
    }
}

// The opening time is inside and the closing time is outside. A window that opens later than it
// closes runs across midnight, so 22:00-06:00 holds 0:00 but not 6:00. 24:00 is accepted as a
// closing time only, and equal times are refused. An hour may have one digit, but the minutes must
// be given.
TEST(TimeWindows, WhatIsInside) {
    const struct {
        const char* text;
        bool valid;
        std::vector<std::pair<Millis, bool>> times;  // time of day, inside
    } cases[] = {
        {"06:30-20:00",
         true,
         {{6 * kHour + 29 * kMinute, false},
          {6 * kHour + 30 * kMinute, true},
          {19 * kHour + 59 * kMinute, true},
          {20 * kHour, false},
          {0, false}}},
        {"22:00-06:00",
         true,
         {{22 * kHour, true},
          {23 * kHour + 59 * kMinute, true},
          {0, true},
          {5 * kHour + 59 * kMinute, true},
          {6 * kHour, false},
          {12 * kHour, false}}},
        {"0:00-24:00", true, {{0, true}, {kDay - 1, true}, {12 * kHour, true}}},
        {"20:00-24:00", true, {{20 * kHour, true}, {kDay - 1, true}, {0, false}}},
        {"9:15-9:45", true, {{9 * kHour + 20 * kMinute, true}}},
        {"06:30-06:30", false, {}},
        {"25:00-06:00", false, {}},
        {"06:60-07:00", false, {}},
        {"24:00-06:00", false, {}},
        {"6-8", false, {}},
        {"06:30", false, {}},
        {"06:30-20:00x", false, {}},
        {"", false, {}},
    };
    for (const auto& c : cases) {
        const auto window = series::ParseTimeWindow(c.text);
        // Must stop the test on a mismatch, because the loop below uses the window. Refused texts
        // list no times, so for them the loop does nothing.
        ASSERT_EQ(window.has_value(), c.valid) << c.text;
        for (const auto& [time, inside] : c.times)
            EXPECT_EQ(window->Contains(time), inside) << c.text << " at " << time;
    }
}

// The result is a full moment and not a time of day. Inside the window it is the moment asked
// about; otherwise it is the next opening, which may be tomorrow.
TEST(TimeWindows, NextOpening) {
    const series::TimeWindow night{22 * kHour, 6 * kHour};
    const series::TimeWindow morning{6 * kHour, 9 * kHour};
    // A day other than the first shows that the day is carried over: 10:00 on day 5 gives 6:00 on
    // day 6 for the morning window.
    const Millis day5 = 5 * kDay;
    const struct {
        const char* what;
        series::TimeWindow window;
        Millis at;
        Millis opening;
    } cases[] = {
        {"night, at noon: tonight", night, day5 + 12 * kHour, day5 + 22 * kHour},
        {"night, inside: now", night, day5 + 3 * kHour, day5 + 3 * kHour},
        {"morning, after it: tomorrow", morning, day5 + 10 * kHour, day5 + kDay + 6 * kHour},
        {"morning, before it: today", morning, day5 + 1 * kHour, day5 + 6 * kHour},
    };
    for (const auto& c : cases) EXPECT_EQ(c.window.NextOpening(c.at), c.opening) << c.what;
}

// PatternProblem returns an empty text for a good pattern. Absolute paths, parts named . or ..,
// empty parts and a pattern without a file name are refused, so that the files stay below the
// chosen folder.
TEST(NamePatterns, StayInsideTheFolder) {
    const struct {
        const char* pattern;
        bool accepted;
    } cases[] = {
        {"garden-%Y%m%d-%H%M%S.jpg", true},
        {"%Y/%m/%d/%H%M.jpg", true},
        {"shot.jpg", true},
        {"/etc/passwd", false},
        {"../out.jpg", false},
        {"a/../../b.jpg", false},
        {"a//b.jpg", false},
        {"a/./b.jpg", false},
        {"folder/", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(series::PatternProblem(c.pattern).empty(), c.accepted) << c.pattern;
}

TEST(NamePatterns, FilledInWithTheShotsTime) {
    std::tm when = {};
    // tm counts years from 1900 and months from 0, so 11 is December and the time is 2026-12-18
    // 07:05:09.
    when.tm_year = 2026 - 1900, when.tm_mon = 11, when.tm_mday = 18;
    when.tm_hour = 7, when.tm_min = 5, when.tm_sec = 9;
    const struct {
        const char* pattern;
        // No value when the pattern itself is refused, as with the one that leaves the folder.
        std::optional<std::string> name;
    } cases[] = {
        {"garden-%Y%m%d-%H%M%S.jpg", "garden-20261218-070509.jpg"},
        {"%Y/%m/%d/%H%M.jpg", "2026/12/18/0705.jpg"},
        {"%D.jpg", "12/18/26.jpg"},  // a field's own slashes make folders inside, no more
        {"../%H.jpg", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(series::NameFor(c.pattern, when), c.name) << c.pattern;
}

// The number goes before the ending of the last path part. A dot in a folder name, as in
// 2026/12.18, starts no ending, and neither does the leading dot of .hidden.
TEST(NamePatterns, AlternativesToATakenName) {
    const struct {
        const char* taken;
        int number;
        const char* alternative;
    } cases[] = {
        {"garden-0700.jpg", 2, "garden-0700-2.jpg"},
        {"2026/12.18/0700.jpg", 3, "2026/12.18/0700-3.jpg"},
        {"2026.d/shot", 2, "2026.d/shot-2"},
        {".hidden", 2, ".hidden-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(series::Alternative(c.taken, c.number), c.alternative) << c.taken;
}

}  // namespace

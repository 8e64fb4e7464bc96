// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Which of a series' own pictures go, and when it pauses: keep rules, the free-space floor, and
// names that only a series' pattern could have given.
#include <gtest/gtest.h>

#include <vector>

#include "series/FileNames.h"
#include "series/Retention.h"

namespace {

using series::kDay;
using series::kHour;
using series::Millis;

// The list runs from oldest to newest, so the pictures to go are the first indexes. Each case
// gives the keep rules, the free space and the floor, and expects how many go and whether the
// series pauses.
TEST(Retention, WhatGoesAndWhenItPauses) {
    // Ten pictures of 100 bytes, one an hour, the newest at hour 9.
    std::vector<series::OwnPicture> pictures;
    for (int hour = 0; hour < 10; ++hour) pictures.push_back({hour * kHour, 100});
    // The picture of hour h is 10 - h hours old. Keeping 3 hours leaves hours 7, 8 and 9, so a
    // picture exactly 3 hours old stays and seven go.
    const Millis now = 10 * kHour;
    const struct {
        const char* name;
        series::RetentionRules rules;
        // With 50 bytes free, a floor of 450 and keep = 8, the rule removes two pictures and frees
        // 200 bytes, which gives 250. Two more bring it to exactly 450, and that is enough, so
        // four go and the series runs on.
        std::uint64_t freeBytes, floorBytes;
        std::size_t removed;  // the oldest this many
        // Set when the floor cannot be reached: with no keep rule nothing may be deleted, and in
        // the last-resort case all ten pictures free only 1000 of 5000 bytes.
        bool pause;
    } cases[] = {
        {"nothing asked", {}, 1000, 0, 0, false},
        {"keep 4", {.keep = 4}, 1000, 0, 6, false},
        {"keep more than there are", {.keep = 50}, 1000, 0, 0, false},
        {"keep for 3 hours", {.keepFor = 3 * kHour}, 1000, 0, 7, false},
        {"the stricter of the two", {.keep = 5, .keepFor = 3 * kHour}, 1000, 0, 7, false},
        {"below the floor with no keep rule: pause, delete nothing", {}, 50, 200, 0, true},
        {"below the floor with a keep rule: the oldest go", {.keep = 8}, 50, 450, 4, false},
        {"below the floor, everything gone is not enough: pause",
         {.keepFor = kDay},
         0,
         5000,
         10,
         true},
        {"above the floor", {.keep = 8}, 5000, 450, 2, false},
    };
    for (const auto& c : cases) {
        const series::RetentionChoice choice =
            series::ChooseRetention(pictures, c.rules, now, c.freeBytes, c.floorBytes);
        // The expected indexes are 0 to removed - 1, so the order of the choice is checked as well
        // as the number.
        std::vector<std::size_t> oldest;
        for (std::size_t i = 0; i < c.removed; ++i) oldest.push_back(i);
        EXPECT_EQ(choice.remove, oldest) << c.name;
        EXPECT_EQ(choice.pause, c.pause) << c.name;
    }
}

// The smaller of the two counts. Five percent of 1000 GiB is 50 GiB, so the floor is 1 GiB; five
// percent of 2000000000 bytes is 100000000, which is below a GiB.
TEST(Retention, DefaultFloorIsAGibibyteOrFivePercent) {
    EXPECT_EQ(series::DefaultFloor(1000ull << 30), 1ull << 30);
    EXPECT_EQ(series::DefaultFloor(2000000000ull), 100000000ull);
}

// A name must fit the pattern as a whole, with the right number of digits, the same case and the
// same ending. A number such as -2 before the ending is accepted, because that is how a series
// avoids a taken name. An empty pattern stands for capture with an optional number. A false yes
// would let a series count a user's own file among its pictures.
TEST(NamePatterns, OnlyNamesThePatternCouldGive) {
    const struct {
        const char* pattern;
        const char* name;
        bool could;
    } cases[] = {
        {"garden-%Y%m%d-%H%M%S.jpg", "garden-20261218-070509.jpg", true},
        {"garden-%Y%m%d-%H%M%S.jpg", "garden-20261218-070509-2.jpg", true},
        {"garden-%Y%m%d-%H%M%S.jpg", "garden-20261218-070509.jpg.bak", false},
        {"garden-%Y%m%d-%H%M%S.jpg", "garden-2026121-070509.jpg", false},
        {"garden-%Y%m%d-%H%M%S.jpg", "garden-holiday-070509.jpg", false},
        {"garden-%Y%m%d-%H%M%S.jpg", "Garden-20261218-070509.jpg", false},
        {"garden-%Y%m%d-%H%M%S.jpg", "../garden-20261218-070509.jpg", false},
        {"%Y/%m/%d/%H%M.jpg", "2026/12/18/0705.jpg", true},
        {"%Y/%m/%d/%H%M.jpg", "2026/12/18/0705.JPG", false},
        {"%Y/%m/%d/%H%M.jpg", "2026/12/18/0705.jpeg", false},
        {"%Y/%m/%d/%H%M.jpg", "2026/12/0705.jpg", false},
        {"shot.jpg", "shotxjpg", false},  // the dot is a dot, not any letter
        {"", "capture.jpg", true},
        {"", "capture17.jpg", true},
        {"", "capture17-2.jpg", true},
        {"", "capture-holiday.jpg", false},
        {"", "holiday.jpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(series::CouldBeNamedBy(c.pattern, c.name), c.could) << c.pattern << " " << c.name;
}

}  // namespace

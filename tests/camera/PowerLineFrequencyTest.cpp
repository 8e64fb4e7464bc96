// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The power-line frequency a camera gets from the region: the time zone's country in tzdata's
// table, the country's mains frequency, and a value the user set always wins.
#include <gtest/gtest.h>

#include "camera/PowerLineFrequency.h"
#include "camera/ZoneTable.h"

namespace {

using camera::MainsFrequency;

// Lines as tzdata writes them: zone.tab has one country, zone1970.tab lists every country that
// shares the zone, its principal one first.
constexpr const char* kZoneTable =
    "# tzdb timezone descriptions\n"
    "#\n"
    "US\t+404251-0740023\tAmerica/New_York\tEastern (most areas)\n"
    "DE,DK,NO,SE,SJ\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
    "BR\t-2332-04637\tAmerica/Sao_Paulo\tBrazil (southeast)\n"
    "JP\t+353916+1394441\tAsia/Tokyo\n"
    "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires (BA, CF)\n"
    "broken line without tabs\n";

TEST(PowerLineFrequency, TheZonesCountryGivesTheMainsFrequency) {
    struct Case {
        const char* zone;
        const char* country;
        std::optional<MainsFrequency> frequency;
    };
    const Case cases[] = {
        {"America/New_York", "US", MainsFrequency::Hz60},
        {"Europe/Berlin", "DE", MainsFrequency::Hz50},
        {"America/Sao_Paulo", "BR", MainsFrequency::Hz60},
        {"America/Argentina/Buenos_Aires", "AR", MainsFrequency::Hz50},
        {"Asia/Tokyo", "JP", std::nullopt},  // 50 Hz east, 60 Hz west: the camera's own default
        {"Etc/UTC", "", std::nullopt},       // no country
        {"America/New", "", std::nullopt},   // only whole names match
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        EXPECT_EQ(camera::CountryOfZone(c.zone, kZoneTable), c.country);
        EXPECT_EQ(camera::MainsFrequencyOf(c.country), c.frequency);
    }
}

TEST(PowerLineFrequency, TheRegionFillsInOnlyWhatTheUserNeverSet) {
    using Values = std::map<std::string, int>;
    const std::vector<int> menu = {0, 1, 2};  // Disabled, 50 Hz, 60 Hz
    struct Case {
        const char* what;
        Values remembered;
        std::vector<int> offered;
        std::optional<MainsFrequency> region;
        Values starts;
    };
    const Case cases[] = {
        {"60 Hz region", {}, menu, MainsFrequency::Hz60, {{"power_line_frequency", 2}}},
        {"50 Hz region, beside other values",
         {{"brightness", 10}},
         menu,
         MainsFrequency::Hz50,
         {{"brightness", 10}, {"power_line_frequency", 1}}},
        {"the user's value wins",
         {{"power_line_frequency", 0}},
         menu,
         MainsFrequency::Hz60,
         {{"power_line_frequency", 0}}},
        {"a camera without the control",
         {{"brightness", 10}},
         {},
         MainsFrequency::Hz60,
         {{"brightness", 10}}},
        {"a camera whose menu lacks the frequency", {}, {0, 1}, MainsFrequency::Hz60, {}},
        {"an unknown region", {}, menu, std::nullopt, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(camera::WithRegionPowerLine(c.remembered, c.offered, c.region), c.starts);
    }
}

// As a camera starts, each fact is asked for only when the ones before leave the answer open:
// the time zone's table is read only for a V4L2 camera the user never set the frequency of, the
// device opened only once the region's frequency is known.
TEST(PowerLineFrequency, AStartAsksOnlyWhatTheAnswerStillDependsOn) {
    using Values = std::map<std::string, int>;
    struct Case {
        const char* what;
        bool hasV4l2Device;
        Values remembered;
        std::optional<MainsFrequency> region;
        std::vector<int> offered;
        const char* asked;  // r: the region, d: the device
        Values starts;
    };
    const std::vector<int> menu = {0, 1, 2};
    const Case cases[] = {
        {"a camera with no V4L2 device",
         false,
         {{"brightness", 3}},
         MainsFrequency::Hz60,
         menu,
         "",
         {{"brightness", 3}}},
        {"the user set it",
         true,
         {{"power_line_frequency", 0}},
         MainsFrequency::Hz60,
         menu,
         "",
         {{"power_line_frequency", 0}}},
        {"an unknown region", true, {}, std::nullopt, menu, "r", {}},
        {"a 60 Hz region",
         true,
         {},
         MainsFrequency::Hz60,
         menu,
         "rd",
         {{"power_line_frequency", 2}}},
        {"a 50 Hz region",
         true,
         {{"brightness", 3}},
         MainsFrequency::Hz50,
         menu,
         "rd",
         {{"brightness", 3}, {"power_line_frequency", 1}}},
        {"a camera without the control", true, {}, MainsFrequency::Hz50, {}, "rd", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string asked;
        const Values starts = camera::StartingControlValues(
            c.remembered, c.hasV4l2Device,
            [&] {
                asked += 'r';
                return c.region;
            },
            [&] {
                asked += 'd';
                return c.offered;
            });
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(asked, c.asked);
    }
}

}  // namespace

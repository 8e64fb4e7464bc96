// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The system's time zone as tzdata names it, from each form TZ takes, and tzdata's zone table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/toolkit/TimeZone.h"

namespace {

TEST(TimeZone, EveryFormOfTzGivesTheZonesName) {
    struct Case {
        const char* tz;
        const char* zone;
    };
    const Case cases[] = {
        {"Europe/Berlin", "Europe/Berlin"},
        {":America/New_York", "America/New_York"},  // the C library's own prefix
        {"/usr/share/zoneinfo/Europe/Berlin", "Europe/Berlin"},
        {"US/Eastern", "America/New_York"},  // an alias names the zone it stands for
        {"CET-1CEST,M3.5.0,M10.5.0/3", ""},  // a rule, not a name
        {"Nowhere/Atlantis", ""},
        {"/etc/passwd", ""},  // outside the zone folder
        {"", ""},
    };
    std::optional<std::string> before;
    if (const char* tz = std::getenv("TZ")) before = tz;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tz);
        ::setenv("TZ", c.tz, 1);
        EXPECT_EQ(toolkit::LocalTimeZone(), c.zone);
    }
    if (before)
        ::setenv("TZ", before->c_str(), 1);
    else
        ::unsetenv("TZ");
}

TEST(TimeZone, TheZoneTableListsZonesByCountry) {
    const std::string table = toolkit::ZoneCountryTable();
    EXPECT_NE(table.find("\tEurope/Berlin"), std::string::npos);
    EXPECT_NE(table.find("US\t"), std::string::npos);
}

}  // namespace

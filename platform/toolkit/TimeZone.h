// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The system's time zone and tzdata's table of zones by country, read from the files the C
// library itself uses. Any thread; reads the files at each call.

#include <string>

namespace toolkit {

// The time zone as tzdata names it ("Europe/Berlin"): TZ when set (":Europe/Berlin", a path
// into the zone folder, or a bare name), else the zone /etc/localtime links to, else
// /etc/timezone. An alias (a link in the zone folder: "US/Eastern") is given as the zone it
// stands for. Empty when TZ is a rule rather than a name ("EST5EDT" is kept: tzdata names it)
// or nothing is known. The zone folder is TZDIR, else /usr/share/zoneinfo.
std::string LocalTimeZone();

// The text of tzdata's zone table, zone.tab (one country per zone), else zone1970.tab; empty if
// neither can be read.
std::string ZoneCountryTable();

}  // namespace toolkit

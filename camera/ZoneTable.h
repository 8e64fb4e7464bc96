// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// tzdata's zone table (zone.tab, zone1970.tab): which country a time zone belongs to. No library
// offers this mapping short of ICU's whole time-zone database, and the table's lines are plain:
// codes, coordinates, zone and comment, separated by tabs. Pure, any thread.

#include <string>

namespace camera {

// The country code of `zone` ("Europe/Berlin") in the text of a tzdata zone table (zone.tab, or
// zone1970.tab whose first code is the zone's principal country): "DE"; empty when not listed.
std::string CountryOfZone(const std::string& zone, const std::string& zoneTable);

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "camera/ZoneTable.h"

#include <sstream>

namespace camera {

std::string CountryOfZone(const std::string& zone, const std::string& zoneTable) {
    if (zone.empty()) return "";
    std::istringstream lines(zoneTable);
    std::string line;
    // codes <tab> coordinates <tab> zone [<tab> comments]; '#' starts a comment line.
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') continue;
        const std::size_t first = line.find('\t');
        // When there is no first tab, npos is passed on as the start and this search fails too, so
        // one check skips lines with fewer than two tabs.
        const std::size_t second = line.find('\t', first == std::string::npos ? first : first + 1);
        if (second == std::string::npos) continue;
        const std::size_t end = line.find('\t', second + 1);
        // Nonzero means different. The whole field is compared, so a zone that merely begins with
        // the wanted name does not match.
        if (line.compare(second + 1, end == std::string::npos ? end : end - second - 1, zone))
            continue;
        const std::string codes = line.substr(0, first);
        // "DE,DK,NO" gives "DE"; without a comma, find returns npos and substr keeps the whole
        // field.
        return codes.substr(0, codes.find(','));
    }
    return "";
}

}  // namespace camera

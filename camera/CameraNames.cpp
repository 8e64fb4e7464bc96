// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Numbers shared display names in natural bus-path order.
#include "camera/CameraNames.h"

#include <algorithm>
#include <map>
#include <numeric>

#include "camera/NaturalOrder.h"

namespace camera {

std::vector<std::string> UniqueNames(
    const std::vector<std::pair<std::string, std::string>>& devices,
    std::vector<std::size_t>* order) {
    // Group by display name at the place of the group's first device; bus-path order inside.
    std::vector<std::size_t> indices(devices.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::map<std::string, std::size_t> firstSeen;
    for (std::size_t i = 0; i < devices.size(); ++i) firstSeen.emplace(devices[i].first, i);
    std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        std::size_t groupA = firstSeen[devices[a].first], groupB = firstSeen[devices[b].first];
        if (groupA != groupB) return groupA < groupB;
        return NaturalLess(devices[a].second, devices[b].second);
    });
    std::vector<std::string> names;
    std::map<std::string, int> seen;
    for (std::size_t i : indices) {
        int count = ++seen[devices[i].first];
        names.push_back(count == 1 ? devices[i].first
                                   : devices[i].first + " #" + std::to_string(count));
    }
    if (order) *order = indices;
    return names;
}

}  // namespace camera

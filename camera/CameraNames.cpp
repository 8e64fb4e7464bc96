// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Numbers shared display names in natural bus-path order.
#include "camera/CameraNames.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>

namespace camera {

bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB) {
            // Compare the whole numbers: leading zeros aside, the longer run is the larger.
            std::size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            std::size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB;
            int order = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (order != 0) return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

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

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/Retention.h"

#include <algorithm>

namespace series {

std::uint64_t DefaultFloor(std::uint64_t totalBytes) {
    const auto share =
        static_cast<std::uint64_t>(static_cast<double>(totalBytes) * kDefaultFloorPercent / 100.0);
    return std::min(kDefaultFloorBytes, share);
}

RetentionChoice ChooseRetention(const std::vector<OwnPicture>& pictures,
                                const RetentionRules& rules, Millis now, std::uint64_t freeBytes,
                                std::uint64_t floorBytes) {
    RetentionChoice choice;
    const std::size_t count = pictures.size();
    std::size_t first = 0;  // pictures before this one go
    if (rules.keep && count > static_cast<std::size_t>(*rules.keep))
        first = count - static_cast<std::size_t>(*rules.keep);
    if (rules.keepFor) {
        while (first < count && pictures[first].written < now - *rules.keepFor) ++first;
    }
    std::uint64_t available = freeBytes;
    for (std::size_t i = 0; i < first; ++i) available += pictures[i].bytes;
    // Below the floor: the oldest go too, when a keep rule says pictures may be lost.
    if (rules.AllowsDeleting()) {
        while (available < floorBytes && first < count) available += pictures[first++].bytes;
    }
    for (std::size_t i = 0; i < first; ++i) choice.remove.push_back(i);
    choice.pause = available < floorBytes;
    return choice;
}

}  // namespace series

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Which of a series' own pictures go, and whether it must pause: `--keep N` (the newest N),
// `--keep-for DURATION`, and a free-space floor (`--min-free`). Below the floor, the oldest
// pictures go only when a keep rule was given (the user agreed to lose pictures); without one,
// or with nothing left to delete, the series pauses until space returns. Decides over plain
// records; deleting, and proving a file is the series' own, is the caller's (SeriesRecord).
// Plain C++, any thread.

#include <cstdint>
#include <optional>
#include <vector>

#include "series/Duration.h"

namespace series {

struct RetentionRules {
    std::optional<long> keep;       // --keep
    std::optional<Millis> keepFor;  // --keep-for
    SpaceFloor minFree;             // --min-free
    bool AllowsDeleting() const { return keep || keepFor; }
};

// The default floor: 1 GiB, or 5 % of the file system when that is less (a small card).
constexpr std::uint64_t kDefaultFloorBytes = 1ull << 30;
constexpr double kDefaultFloorPercent = 5.0;
std::uint64_t DefaultFloor(std::uint64_t totalBytes);

struct OwnPicture {
    Millis written = 0;  // wall clock, UTC milliseconds
    std::uint64_t bytes = 0;
};

struct RetentionChoice {
    std::vector<std::size_t> remove;  // indices into the pictures, oldest first
    bool pause = false;               // below the floor even after `remove`
};

// `pictures` in the order written (oldest first). `freeBytes` and `floorBytes` of the folder's
// file system now.
RetentionChoice ChooseRetention(const std::vector<OwnPicture>& pictures,
                                const RetentionRules& rules, Millis now, std::uint64_t freeBytes,
                                std::uint64_t floorBytes);

}  // namespace series

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Lengths of time and amounts of disk space as a user types them on the command line or in a
// series' configuration file: "90", "0.5", "5min", "1h", "3d"; "2GiB", "500MB", "5%". Plain
// C++, any thread.

#include <cstdint>
#include <optional>
#include <string_view>

namespace series {

// Milliseconds: the resolution of every time in a series.
using Millis = std::int64_t;

constexpr Millis kSecond = 1000;
constexpr Millis kMinute = 60 * kSecond;
constexpr Millis kHour = 60 * kMinute;
constexpr Millis kDay = 24 * kHour;

// A number, decimals allowed, with an optional unit right after it or after spaces: none or
// s/sec/second(s) for seconds, ms, m/min/minute(s), h/hour(s), d/day(s), w/week(s). Rounded to
// the nearest millisecond. Nullopt for anything else, zero, a negative or a length past a
// century.
std::optional<Millis> ParseDuration(std::string_view text);

// The same length written back in its largest whole unit ("5min", "1.5s", "3d"), for the log.
std::string_view FormatDurationInto(Millis length, char (&buffer)[32]);

// An amount of free space: a byte count with an optional unit (B, k/K/KB = 1000, KiB = 1024,
// MB, MiB, GB, GiB, TB, TiB), or a share of the file system ending in '%' (0 to 100).
struct SpaceFloor {
    std::uint64_t bytes = 0;
    double percent = 0;  // used when `bytes` is 0
    // The floor in bytes on a file system of `total` bytes.
    std::uint64_t BytesOf(std::uint64_t total) const;
};
std::optional<SpaceFloor> ParseSpaceFloor(std::string_view text);

}  // namespace series

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/Duration.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace series {
namespace {

struct Unit {
    std::string_view name;
    double factor;
};

// Blank and tab only: a line break is not trimmed, so it ends up in the unit and no unit matches.
bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// Returns a narrower view of the same characters, so it lives no longer than the caller's text.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
    return text;
}

// The leading decimal number of `text` (digits with at most one point, no sign, no exponent:
// "1e3" or "inf" are not lengths a person types), and what follows it.
std::optional<double> LeadingNumber(std::string_view& text) {
    // `end` stops at the first character that cannot belong to the number: "1.5h" gives 3, and
    // "1.2.3" also gives 3, leaving ".3" to fail as a unit.
    std::size_t end = 0;
    bool point = false, digit = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // A lone "." gets this far without a digit and is no number, while ".5" and "5." are.
    if (!digit) return std::nullopt;
    // std::from_chars for double is there in GCC 12's library.
    double value = 0;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + end, value);
    // Refuses a number too large for a double, and any case where the parser stops short of the
    // scanned end.
    if (error != std::errc() || rest != text.data() + end) return std::nullopt;
    // The caller's view moves on only after success and then holds just the unit, so "5 min"
    // leaves "min".
    text.remove_prefix(end);
    text = Trimmed(text);
    return value;
}

// The match is exact, case included, so "Min" is not "min".
std::optional<double> FactorOf(std::string_view unit, std::initializer_list<Unit> units) {
    for (const Unit& known : units)
        if (known.name == unit) return known.factor;
    return std::nullopt;
}

}  // namespace

std::optional<Millis> ParseDuration(std::string_view text) {
    text = Trimmed(text);
    const std::optional<double> number = LeadingNumber(text);
    if (!number) return std::nullopt;
    const std::optional<double> factor = FactorOf(
        text, {{"", 1000.0},       {"s", 1000.0},       {"sec", 1000.0},   {"secs", 1000.0},
               {"second", 1000.0}, {"seconds", 1000.0}, {"ms", 1.0},       {"m", 60e3},
               {"min", 60e3},      {"mins", 60e3},      {"minute", 60e3},  {"minutes", 60e3},
               {"h", 3600e3},      {"hour", 3600e3},    {"hours", 3600e3}, {"d", 86400e3},
               {"day", 86400e3},   {"days", 86400e3},   {"w", 604800e3},   {"week", 604800e3},
               {"weeks", 604800e3}});
    if (!factor) return std::nullopt;
    // "1.5h" becomes 1.5 * 3600000 = 5400000. Rounding comes before the range check, so "0.5ms"
    // passes as 1 and "0.4ms" is refused as 0.
    const double millis = std::round(*number * *factor);
    // Years of 366 days make the limit 3162240000000 ms, far inside Millis, so the cast below
    // cannot overflow.
    constexpr double kCentury = 100.0 * 366 * 86400e3;
    if (!(millis >= 1) || millis > kCentury) return std::nullopt;
    return static_cast<Millis>(millis);
}

// The returned view points into `buffer`: it is valid while the buffer lives and until the next
// call that writes to it.
std::string_view FormatDurationInto(Millis length, char (&buffer)[32]) {
    // Must run from largest to smallest, since the first unit that fits is taken. There is no week
    // here, so a week reads "7d".
    static constexpr Unit kUnits[] = {{"d", 86400e3}, {"h", 3600e3}, {"min", 60e3}, {"s", 1e3}};
    int written = 0;
    for (const Unit& unit : kUnits) {
        if (length >= unit.factor) {
            const double value = length / unit.factor;
            // Whole values get no decimals, seconds get three and larger units one: 90000 gives
            // "1.5min", 1234 gives "1.234s", and 100 minutes is rounded to "1.7h".
            written = std::snprintf(buffer, sizeof buffer, "%.*f%s",
                                    value == std::floor(value) ? 0 : (unit.factor > 1e3 ? 1 : 3),
                                    value, std::string(unit.name).c_str());
            return {buffer, static_cast<std::size_t>(written)};
        }
    }
    // Reached below one second, zero and negative lengths included. Even the longest 64-bit number
    // fits the buffer with its suffix, so `written` is the true length.
    written = std::snprintf(buffer, sizeof buffer, "%lldms", static_cast<long long>(length));
    return {buffer, static_cast<std::size_t>(written)};
}

// A byte count takes precedence over the percentage. A share is cut down to whole bytes: 5 percent
// of 1010 gives 50.
std::uint64_t SpaceFloor::BytesOf(std::uint64_t total) const {
    if (bytes) return bytes;
    return static_cast<std::uint64_t>(static_cast<double>(total) * percent / 100.0);
}

std::optional<SpaceFloor> ParseSpaceFloor(std::string_view text) {
    text = Trimmed(text);
    const std::optional<double> number = LeadingNumber(text);
    if (!number) return std::nullopt;
    if (text == "%") {
        // Only the upper end needs a check, because LeadingNumber accepts no sign.
        if (*number > 100) return std::nullopt;
        return SpaceFloor{0, *number};
    }
    constexpr double kKi = 1024.0;
    // Decimal and binary units differ: "2GB" is 2000000000 bytes, "2GiB" is 2147483648. Case
    // counts here too, so "gb" is refused.
    const std::optional<double> factor = FactorOf(text, {{"", 1.0},
                                                         {"B", 1.0},
                                                         {"k", 1e3},
                                                         {"K", 1e3},
                                                         {"kB", 1e3},
                                                         {"KB", 1e3},
                                                         {"KiB", kKi},
                                                         {"M", 1e6},
                                                         {"MB", 1e6},
                                                         {"MiB", kKi * kKi},
                                                         {"G", 1e9},
                                                         {"GB", 1e9},
                                                         {"GiB", kKi * kKi * kKi},
                                                         {"T", 1e12},
                                                         {"TB", 1e12},
                                                         {"TiB", kKi * kKi * kKi * kKi}});
    if (!factor) return std::nullopt;
    const double bytes = std::round(*number * *factor);
    // The limit lies below the largest 64-bit value, about 1.8e19, which keeps the conversion from
    // double defined.
    if (bytes > 1e18) return std::nullopt;
    // "0" asks for no floor at all: kept as 0 bytes and 0 percent.
    return SpaceFloor{static_cast<std::uint64_t>(bytes), 0};
}

}  // namespace series

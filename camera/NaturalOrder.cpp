// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "camera/NaturalOrder.h"

#include <cctype>
#include <cstddef>

namespace camera {

namespace {

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A run of digits in a text: where it ends, and its digits without leading zeros (a run of
// zeros keeps its last one).
struct DigitRun {
    std::size_t end;
    std::string_view value;
};

DigitRun ReadDigitRun(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && IsDigit(text[end])) ++end;
    std::size_t first = start;
    while (first + 1 < end && text[first] == '0') ++first;
    return {end, text.substr(first, end - first)};
}

}  // namespace

bool NaturalLess(std::string_view a, std::string_view b, LeadingZeros zeros) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const DigitRun runA = ReadDigitRun(a, i), runB = ReadDigitRun(b, j);
            // Leading zeros aside, the longer run is the larger number.
            if (runA.value.size() != runB.value.size())
                return runA.value.size() < runB.value.size();
            if (const int order = runA.value.compare(runB.value); order != 0) return order < 0;
            if (zeros == LeadingZeros::FewerFirst && runA.end - i != runB.end - j)
                return runA.end - i < runB.end - j;
            i = runA.end;
            j = runB.end;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

}  // namespace camera

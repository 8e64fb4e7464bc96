// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Orders text as people count: runs of digits compared as numbers ("usb-0:2" before "usb-0:10",
// "capture2.jpg" before "capture10.jpg"), other bytes by their value. Pure, any thread.

#include <string_view>

namespace camera {

// What a run of digits' leading zeros count for, when two runs have the same value.
enum class LeadingZeros {
    Ignored,     // "7" and "007" are the same number: texts that differ only so are equivalent
    FewerFirst,  // "7" before "07" before "007", at the first run where they differ: no two
                 // different texts are equivalent, so a sort's result never depends on the input
};

// Whether `a` comes before `b` with runs of digits read as numbers.
bool NaturalLess(std::string_view a, std::string_view b,
                 LeadingZeros zeros = LeadingZeros::Ignored);

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "series/WarmUp.h"

#include <algorithm>

namespace series {

Millis WarmUpLead(Millis lastStartToSettled, Millis interval) {
    const Millis measured = std::max<Millis>(lastStartToSettled, 0);
    // From 1000 ms measured, a quarter just equals the 250 floor, giving 1250; from 2000 it adds
    // 500, giving 2500, before the caps.
    const Millis lead = measured + std::max(measured / 4, kLeastWarmUp);
    return std::min({lead, interval / 2, kLongestWarmUp});
}

}  // namespace series

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A series that stops its camera between shots starts it again before each shot's time, so the
// picture is taken on the clock and not a start and a settle later: a camera can take a second
// or more before its exposure agrees.

#include "series/Duration.h"

namespace series {

// The least head start, for a camera measured faster than the machine's timers are exact.
constexpr Millis kLeastWarmUp = 250;
// The most: a camera that takes longer is taken late rather than kept running half the time.
constexpr Millis kLongestWarmUp = 15 * kSecond;

// How long before a shot's time the camera is started: the last start-to-settled time, a
// quarter more for a slower start, at least kLeastWarmUp more; never more than half the
// interval, so the camera is stopped for most of it, nor kLongestWarmUp.
Millis WarmUpLead(Millis lastStartToSettled, Millis interval);

}  // namespace series

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Back-off after hang-ups, a short run of retries after refusals.
#include "camera/PipeWireWaits.h"

#include <algorithm>

namespace camera {

namespace {

constexpr Milliseconds kLongestReconnectPause{60000};
// A connection this long was no daemon stuck in a restart loop.
constexpr Milliseconds kSteadyConnection{10000};
// A daemon binds its socket (which is when the socket appears) a moment before it listens on it.
constexpr Milliseconds kRefusedPause{100};
constexpr int kRefusedTries = 20;

}  // namespace

Milliseconds ReconnectPause(Milliseconds previous, Milliseconds connectedFor) {
    if (connectedFor >= kSteadyConnection) return kFirstReconnectPause;
    return std::min(std::max(previous, kFirstReconnectPause) * 2, kLongestReconnectPause);
}

std::optional<Milliseconds> PauseAfterRefusal(int refusedBefore) {
    if (refusedBefore < kRefusedTries) return kRefusedPause;
    return std::nullopt;
}

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How long a camera's start may take, from the graph's run to its first picture. A start that
// has not come that far by then is slow, or has failed where the platform can tell that it
// cannot complete (a PipeWire stream that nothing linked). Every front end's start, and the
// platform's own give-up for such a stream, count this one figure.

#include <chrono>

namespace camera {

inline constexpr std::chrono::milliseconds kStartWait{3000};

}  // namespace camera

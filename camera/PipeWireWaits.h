// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides how long the program waits for PipeWire and how often it tries to reach it again: the
// first listing's wait for PipeWire's first answer, the pauses after PipeWire hung up (tried
// again soon, then less and less often while it keeps hanging up) and after a refused
// connection (a daemon that made its socket but does not listen on it yet). Pure, any thread.

#include <chrono>
#include <optional>

namespace camera {

using Milliseconds = std::chrono::milliseconds;

// How long the first listing waits for PipeWire to answer: a live daemon lists its nodes in a
// few milliseconds; one that takes connections but does not answer must not hold up the start.
inline constexpr Milliseconds kPipeWireFirstAnswerWait{1000};

// How long the end of a listing waits for PipeWire's provider thread to let go of its connection
// once it was shut down, and how often it looks: PipeWire's loop handles a hang-up at once, so
// the limit only bounds a loop that is stuck.
inline constexpr Milliseconds kHangUpHandledLimit{1000};
inline constexpr Milliseconds kHangUpHandledPoll{2};

// The pause before the first try after a hang-up, when nothing came before it.
inline constexpr Milliseconds kFirstReconnectPause{100};

// The pause before trying again after PipeWire hung up: back to kFirstReconnectPause when the
// connection had lasted (10 s or more), else twice the pause before (`previous`), at most a
// minute.
Milliseconds ReconnectPause(Milliseconds previous, Milliseconds connectedFor);

// The pause before trying again after the daemon refused a connection (its socket is there, it
// is not listening yet), `refusedBefore` refusals since the socket appeared or the last
// connection; nullopt once enough tries were made: the next try waits for the socket to appear
// again.
std::optional<Milliseconds> PauseAfterRefusal(int refusedBefore);

}  // namespace camera

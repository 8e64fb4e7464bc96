// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How the program waits for PipeWire: tried again soon after a hang-up, less and less often while
// it keeps hanging up, soon again once a connection lasted; a short run of retries while a new
// daemon does not listen yet.
#include <gtest/gtest.h>

#include <vector>

#include "camera/PipeWireWaits.h"

namespace {

using camera::Milliseconds;
using namespace std::chrono_literals;

TEST(PipeWireWaits, HangUpsBackOffUntilAConnectionLasts) {
    struct Case {
        const char* what;
        std::vector<Milliseconds> connectedFor;  // of each connection before it broke
        std::vector<Milliseconds> pauses;        // the pause after each hang-up
    };
    const Case cases[] = {
        {"a daemon that keeps hanging up at once",
         {0ms, 0ms, 0ms, 0ms},
         {200ms, 400ms, 800ms, 1600ms}},
        {"at most a minute apart",
         std::vector<Milliseconds>(12, 50ms),
         {200ms, 400ms, 800ms, 1600ms, 3200ms, 6400ms, 12800ms, 25600ms, 51200ms, 60000ms, 60000ms,
          60000ms}},
        {"a connection that lasted starts over",
         {0ms, 0ms, 10s, 0ms},
         {200ms, 400ms, 100ms, 200ms}},
        {"just short of lasting", {0ms, 9999ms}, {200ms, 400ms}},
        {"a restart after a long run", {3600s}, {100ms}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Milliseconds pause = camera::kFirstReconnectPause;
        std::vector<Milliseconds> pauses;
        for (Milliseconds lasted : c.connectedFor)
            pauses.push_back(pause = camera::ReconnectPause(pause, lasted));
        EXPECT_EQ(pauses, c.pauses);
    }
}

TEST(PipeWireWaits, ARefusingDaemonIsTriedTwentyTimesThenWaitedFor) {
    int tries = 0;
    while (std::optional<Milliseconds> pause = camera::PauseAfterRefusal(tries)) {
        EXPECT_EQ(*pause, 100ms);
        ASSERT_LT(++tries, 1000);
    }
    EXPECT_EQ(tries, 20);
    EXPECT_FALSE(camera::PauseAfterRefusal(21));
}

}  // namespace

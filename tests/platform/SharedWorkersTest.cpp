// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The shared workers: every part of a job runs once, parts go to other threads, background work
// waits aside until it is let go, and a failure in it reaches the thread that waits.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <semaphore>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/toolkit/SharedWorkers.h"

namespace {

using namespace std::chrono_literals;

// A flag one thread raises and another waits for, at most a few seconds.
struct Signal {
    std::binary_semaphore raised{0};
    void Raise() { raised.release(); }
    bool WaitRaised() { return raised.try_acquire_for(10s); }
};

void SkipWithoutWorkers() {
    if (toolkit::SharedWorkParticipants() < 2) GTEST_SKIP() << "one core: no shared workers";
}

TEST(SharedWorkers, EveryPartRunsOnce) {
    for (unsigned count : {0u, 1u, 2u, 3u, 17u}) {
        std::vector<std::atomic<int>> runs(count);
        toolkit::RunInParts(count, [&](unsigned part) { ++runs[part]; });
        for (unsigned part = 0; part < count; ++part)
            EXPECT_EQ(runs[part].load(), 1) << "part " << part << " of " << count;
    }
}

TEST(SharedWorkers, JobsFromSeveralThreadsAtOnceEachRunWhole) {
    constexpr unsigned kThreads = 4, kParts = 9, kRounds = 50;
    std::vector<std::atomic<int>> runs(kThreads * kParts);
    std::vector<std::thread> callers;
    for (unsigned t = 0; t < kThreads; ++t)
        callers.emplace_back([&, t] {
            for (unsigned round = 0; round < kRounds; ++round)
                toolkit::RunInParts(kParts, [&](unsigned part) { ++runs[t * kParts + part]; });
        });
    for (std::thread& caller : callers) caller.join();
    for (unsigned k = 0; k < runs.size(); ++k) EXPECT_EQ(runs[k].load(), int(kRounds)) << k;
}

// The first part, on the calling thread, waits for the second to start: only another thread can
// start it.
TEST(SharedWorkers, PartsRunSideBySideOnTheWorkers) {
    SkipWithoutWorkers();
    Signal secondStarted;
    std::thread::id secondThread;
    bool firstSawSecond = false;
    toolkit::RunInParts(2, [&](unsigned part) {
        if (part == 0) {
            firstSawSecond = secondStarted.WaitRaised();
        } else {
            secondThread = std::this_thread::get_id();
            secondStarted.Raise();
        }
    });
    EXPECT_TRUE(firstSawSecond);
    EXPECT_NE(secondThread, std::this_thread::get_id());
}

TEST(SharedWorkers, BackgroundWorkIsDoneByWaitAndItsFailureThrownThere) {
    for (bool letGo : {false, true}) {
        SCOPED_TRACE(letGo ? "let go" : "kept aside");
        int answer = 0;
        std::unique_ptr<toolkit::QueuedWork> work = toolkit::RunInBackground([&] { answer = 42; });
        std::unique_ptr<toolkit::QueuedWork> failing =
            toolkit::RunInBackground([] { throw std::runtime_error("no picture"); });
        if (letGo) toolkit::LetBackgroundWorkRun();
        work->Wait();
        EXPECT_EQ(answer, 42);
        EXPECT_THROW(failing->Wait(), std::runtime_error);
    }
}

// Waiting for parts that workers run lets background work go: a worker may start on it as soon
// as its part is done.
TEST(SharedWorkers, AJobWhosePartsAreAllTakenLetsBackgroundWorkGo) {
    SkipWithoutWorkers();
    Signal started;
    std::unique_ptr<toolkit::QueuedWork> background =
        toolkit::RunInBackground([&] { started.Raise(); });
    Signal secondStarted;
    toolkit::RunInParts(2, [&](unsigned part) {
        if (part == 0)
            secondStarted.WaitRaised();
        else
            secondStarted.Raise();
    });
    EXPECT_TRUE(started.WaitRaised());
    background->Wait();
}

TEST(SharedWorkers, BackgroundWorkWaitsAsideUntilLetGo) {
    SkipWithoutWorkers();
    // Not let go: it runs on the thread that waits for it.
    std::thread::id ranOn;
    std::unique_ptr<toolkit::QueuedWork> kept =
        toolkit::RunInBackground([&] { ranOn = std::this_thread::get_id(); });
    kept->Wait();
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // Let go: a worker runs it while this thread waits for something else.
    Signal started;
    std::thread::id workerThread;
    std::unique_ptr<toolkit::QueuedWork> letGo = toolkit::RunInBackground([&] {
        workerThread = std::this_thread::get_id();
        started.Raise();
    });
    toolkit::LetBackgroundWorkRun();
    EXPECT_TRUE(started.WaitRaised());
    letGo->Wait();
    EXPECT_NE(workerThread, std::this_thread::get_id());
}

}  // namespace

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The boundary between a graph's streaming threads and the GUI thread: newest frame wins, one
// wake-up at a time, one failure per run, nothing reported for a run that ended.
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/quartz/RunMailbox.h"

namespace {

using namespace std::chrono_literals;
using QuartzTypeLib::FailureCause;
using QuartzTypeLib::GraphFailure;
using Mailbox = QuartzTypeLib::RunMailbox<int>;

// A GUI thread of its own: posted wake-ups wait here until the test drains them.
struct PostedCalls {
    std::vector<std::function<void()>> calls;
    void RunAll() {
        auto pending = std::move(calls);
        calls.clear();
        for (auto& call : pending) call();
    }
};

struct MailboxFixture : ::testing::Test {
    PostedCalls posted;
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>(
        [this](std::function<void()> call) { posted.calls.push_back(std::move(call)); });
    std::vector<int> frames;
    std::vector<std::string> failures;

    void SetUp() override {
        mailbox->SetFrameReceiver([this](const int& frame) { frames.push_back(frame); });
        mailbox->SetErrorHandler(
            [this](const GraphFailure& failure) { failures.push_back(failure.reason); });
        mailbox->BeginRun();
    }
};

TEST_F(MailboxFixture, FramesFromAStreamingThreadWakeTheGuiOnceAndOnlyTheNewestIsDrawn) {
    std::thread streaming([&] {
        for (int frame = 1; frame <= 100; ++frame) mailbox->PutFrame(frame);
    });
    streaming.join();
    EXPECT_EQ(posted.calls.size(), 1u) << "one wake-up until the GUI thread drains";

    posted.RunAll();
    EXPECT_EQ(frames, std::vector<int>{100});
    EXPECT_EQ(mailbox->Newest(), 100);
    EXPECT_TRUE(mailbox->WaitForPicture(0ms));

    mailbox->PutFrame(101);
    posted.RunAll();
    EXPECT_EQ(frames, (std::vector<int>{100, 101}));
    posted.RunAll();
    EXPECT_EQ(frames.size(), 2u) << "a frame is drawn once";
}

TEST_F(MailboxFixture, KeptFramesAreTheNewestWithoutWakingTheGui) {
    mailbox->KeepFrame(1);
    EXPECT_TRUE(posted.calls.empty());
    EXPECT_EQ(mailbox->Newest(), 1);
    EXPECT_TRUE(mailbox->WaitForPicture(0ms));

    // A drawable frame still waiting for the GUI thread when a kept one replaces it is not
    // drawn: the kept frame is the newest, and it has nothing to draw.
    mailbox->PutFrame(2);
    mailbox->KeepFrame(3);
    posted.RunAll();
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(mailbox->Newest(), 3);

    mailbox->PutFrame(4);
    posted.RunAll();
    EXPECT_EQ(frames, std::vector<int>{4});
}

TEST_F(MailboxFixture, OneFailurePerRunAndNoneAfterTheRunEnded) {
    mailbox->PutFailure({FailureCause::NotConnected, "unplugged"});
    mailbox->PutFailure({FailureCause::Unknown, "internal data stream error"});
    EXPECT_TRUE(failures.empty()) << "never inside the streaming thread's call";
    posted.RunAll();
    EXPECT_EQ(failures, std::vector<std::string>{"unplugged"});
    EXPECT_EQ(mailbox->RunFailure()->cause, FailureCause::NotConnected);
    EXPECT_THROW(mailbox->WaitForPicture(0ms), QuartzTypeLib::ComError);

    mailbox->EndRun();
    mailbox->PutFailure({FailureCause::Unknown, "echo while stopping"});
    posted.RunAll();
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_FALSE(mailbox->RunFailure());

    mailbox->BeginRun();
    mailbox->PutFailure({FailureCause::Busy, "busy"});
    posted.RunAll();
    EXPECT_EQ(failures, (std::vector<std::string>{"unplugged", "busy"}));
}

TEST_F(MailboxFixture, AFailureACallerRaisedIsNotReportedAgain) {
    mailbox->PutFailure({FailureCause::Busy, "busy"});
    EXPECT_THROW(mailbox->WaitForPicture(0ms), QuartzTypeLib::ComError);
    posted.RunAll();
    EXPECT_TRUE(failures.empty());
}

// The state letter of one of this process's threads ('S' while it sleeps in a wait), or 0.
char ThreadState(pid_t thread) {
    std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    // "tid (name) S ...": the name may hold spaces and parentheses, the state follows the last.
    const std::size_t name = line.rfind(')');
    return name != std::string::npos && name + 2 < line.size() ? line[name + 2] : 0;
}

// What ends a wait for the picture while it sleeps: it must be woken, not left to its limit.
struct WakeCase {
    const char* what;
    std::function<void(Mailbox&)> arrive;
    bool picture;  // WaitForPicture's answer; false: it throws the run's failure
};

void PrintTo(const WakeCase& c, std::ostream* out) {
    *out << c.what;
}

class WaitForPicture : public MailboxFixture, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(WaitForPicture, EndsWhenWhatItWaitsForArrives) {
    EXPECT_FALSE(mailbox->WaitForPicture(0ms));
    std::atomic<pid_t> waiter = 0;
    // The wait's own limit is far beyond the test's: only a wake-up ends it in time.
    std::future<bool> waited = std::async(std::launch::async, [&] {
        waiter = ::gettid();
        return mailbox->WaitForPicture(60s);
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return waiter != 0 && ThreadState(waiter) == 'S'; }, 10000))
        << "the waiting thread never slept in its wait";

    GetParam().arrive(*mailbox);
    const bool woken = waited.wait_for(10s) == std::future_status::ready;
    // A lost wake-up: end the wait rather than leave its thread behind for a minute.
    if (!woken) mailbox->PutFailure({FailureCause::Unknown, "ends the wait the test gave up on"});
    ASSERT_TRUE(woken) << "the wait slept on past what it waited for";
    if (GetParam().picture)
        EXPECT_TRUE(waited.get());
    else
        EXPECT_THROW(waited.get(), QuartzTypeLib::ComError);

    mailbox->EndRun();
    mailbox->BeginRun();
    EXPECT_FALSE(mailbox->WaitForPicture(0ms)) << "a new run has none";
}

INSTANTIATE_TEST_SUITE_P(
    Arrivals, WaitForPicture,
    ::testing::Values(WakeCase{"AFrame", [](Mailbox& mailbox) { mailbox.PutFrame(1); }, true},
                      WakeCase{"AKeptFrame", [](Mailbox& mailbox) { mailbox.KeepFrame(1); }, true},
                      WakeCase{"AFailure",
                               [](Mailbox& mailbox) {
                                   mailbox.PutFailure({FailureCause::NotConnected, "unplugged"});
                               },
                               false}),
    [](const auto& info) { return std::string(info.param.what); });

// The wait without a thread: the handler runs once, from a drain, after the frame (kept or
// drawn) that makes the condition hold, or after the run's failure; never while it is replaced.
TEST_F(MailboxFixture, AWatchEndsOnceAtTheFrameThatMeetsItOrAtTheFailure) {
    int called = 0;
    // The condition reads what the frame's thread stored before it put the frame.
    int stored = 0;
    mailbox->WhenFrameWhere([&] { return stored >= 3; }, [&] { ++called; });
    for (int frame = 1; frame <= 2; ++frame) {
        stored = frame;
        mailbox->KeepFrame(frame);
    }
    posted.RunAll();
    EXPECT_EQ(called, 0) << "not met by frames before it holds";
    stored = 3;
    mailbox->KeepFrame(3);
    ASSERT_EQ(posted.calls.size(), 1u) << "a kept frame that meets the watch wakes the GUI";
    stored = 4;
    mailbox->PutFrame(4);
    posted.RunAll();
    EXPECT_EQ(called, 1);
    mailbox->PutFrame(5);
    posted.RunAll();
    EXPECT_EQ(called, 1) << "once";

    // Met already when armed: reported at the next drain, not inside the call.
    mailbox->WhenFrameWhere([] { return true; }, [&] { ++called; });
    EXPECT_EQ(called, 1);
    posted.RunAll();
    EXPECT_EQ(called, 2);

    // Replaced or ended: the earlier handler never runs.
    int replaced = 0;
    mailbox->WhenFrameWhere([] { return false; }, [&] { ++replaced; });
    mailbox->WhenFrameWhere([] { return false; }, nullptr);
    mailbox->PutFailure({FailureCause::NotConnected, "unplugged"});
    posted.RunAll();
    EXPECT_EQ(replaced, 0);

    // A failure ends a watch whose condition never holds, before the failure is reported.
    mailbox->BeginRun();
    std::vector<std::string> order;
    mailbox->SetErrorHandler([&](const GraphFailure&) { order.push_back("failure"); });
    mailbox->WhenFrameWhere([] { return false; }, [&] { order.push_back("watch"); });
    mailbox->PutFailure({FailureCause::NotConnected, "unplugged"});
    posted.RunAll();
    EXPECT_EQ(order, (std::vector<std::string>{"watch", "failure"}));
}

TEST_F(MailboxFixture, AWakeUpForAMailboxThatIsGoneDoesNothing) {
    mailbox->PutFrame(1);
    mailbox.reset();
    posted.RunAll();
    EXPECT_TRUE(frames.empty());
}

}  // namespace

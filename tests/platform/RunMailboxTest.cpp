// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The boundary between a graph's streaming threads and the GUI thread: newest frame wins, one
// wake-up at a time, one failure per run, nothing reported for a run that ended.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "platform/quartz/RunMailbox.h"

namespace {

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
    EXPECT_TRUE(mailbox->WaitForPicture(std::chrono::milliseconds(0)));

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
    EXPECT_TRUE(mailbox->WaitForPicture(std::chrono::milliseconds(0)));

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
    EXPECT_THROW(mailbox->WaitForPicture(std::chrono::milliseconds(0)), QuartzTypeLib::ComError);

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
    EXPECT_THROW(mailbox->WaitForPicture(std::chrono::milliseconds(0)), QuartzTypeLib::ComError);
    posted.RunAll();
    EXPECT_TRUE(failures.empty());
}

TEST_F(MailboxFixture, WaitingForThePictureEndsWhenAFrameArrives) {
    EXPECT_FALSE(mailbox->WaitForPicture(std::chrono::milliseconds(0)));
    std::thread streaming([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        mailbox->PutFrame(1);
    });
    EXPECT_TRUE(mailbox->WaitForPicture(std::chrono::seconds(10)));
    streaming.join();

    mailbox->EndRun();
    mailbox->BeginRun();
    EXPECT_FALSE(mailbox->WaitForPicture(std::chrono::milliseconds(0))) << "a new run has none";
}

TEST_F(MailboxFixture, AWakeUpForAMailboxThatIsGoneDoesNothing) {
    mailbox->PutFrame(1);
    mailbox.reset();
    posted.RunAll();
    EXPECT_TRUE(frames.empty());
}

}  // namespace

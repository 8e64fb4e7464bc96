// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's commands on a session bus of the test's own: the first window holds the name, a
// second start finds it and asks it to come to the front or to save a snapshot, and a failed
// snapshot comes back as the window's reason.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "app/WindowBus.h"
#include "tests/support/ChildProcess.h"

namespace {

using app::BusSnapshot;
using app::WindowBusClient;
using app::WindowBusService;

class WindowBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        const QString socket = folder_.filePath(QStringLiteral("bus"));
        address_ = QStringLiteral("unix:path=") + socket;
        daemon_ = std::make_unique<testsupport::ChildProcess>(
            std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--nopidfile",
                                     "--address=" + address_.toStdString()},
            std::vector<std::string>{}, folder_.filePath(QStringLiteral("bus.log")).toStdString());
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!QFileInfo::exists(socket) && std::chrono::steady_clock::now() < giveUp) {
            ASSERT_TRUE(daemon_->Running()) << daemon_->Output();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_TRUE(QFileInfo::exists(socket)) << daemon_->Output();
    }

    void TearDown() override {
        for (int i = 0; i < connections_; ++i) {
            QDBusConnection::disconnectFromBus(QStringLiteral("test%1").arg(i));
        }
        if (daemon_) daemon_->Stop();
    }

    // A connection of its own, as a separate process would have.
    QDBusConnection Connect() {
        QDBusConnection bus =
            QDBusConnection::connectToBus(address_, QStringLiteral("test%1").arg(connections_++));
        EXPECT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
        return bus;
    }

    QTemporaryDir folder_;
    QString address_;
    std::unique_ptr<testsupport::ChildProcess> daemon_;
    int connections_ = 0;
};

TEST_F(WindowBusTest, TheFirstWindowHoldsTheNameAndASecondStartIsToldSo) {
    WindowBusService first({}, Connect());
    EXPECT_EQ(first.ClaimName(), WindowBusService::Claim::Claimed);
    WindowBusService second({}, Connect());
    EXPECT_EQ(second.ClaimName(), WindowBusService::Claim::Taken);
    EXPECT_TRUE(WindowBusClient(Connect()).WindowRuns());
}

TEST_F(WindowBusTest, TheNameIsFreeAgainOnceTheWindowHasGone) {
    const QDBusConnection asking = Connect();
    {
        WindowBusService window({}, Connect());
        ASSERT_EQ(window.ClaimName(), WindowBusService::Claim::Claimed);
        ASSERT_TRUE(WindowBusClient(asking).WindowRuns());
    }
    EXPECT_FALSE(WindowBusClient(asking).WindowRuns());
    EXPECT_FALSE(WindowBusClient(asking).Snap(QStringLiteral("/tmp/x.jpg")).has_value());
    WindowBusService next({}, Connect());
    EXPECT_EQ(next.ClaimName(), WindowBusService::Claim::Claimed);
}

TEST_F(WindowBusTest, NoBusMeansNoWindowToAsk) {
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nobus"));
    WindowBusService window({}, none);
    EXPECT_EQ(window.ClaimName(), WindowBusService::Claim::NoBus);
    EXPECT_FALSE(WindowBusClient(none).WindowRuns());
    EXPECT_FALSE(WindowBusClient(none).Activate());
    QDBusConnection::disconnectFromBus(QStringLiteral("nobus"));
}

// The window answers on this thread's event loop while the asking side blocks on another
// connection, as two processes would; the client runs on a thread of its own and hands its
// answer over through the future. A window that does not answer leaves the call to the client's
// own reply limit (20 s at most), within the wait here.
template <typename Ask>
auto AskFromAnotherThread(Ask ask) {
    auto answer = std::async(std::launch::async, ask);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        30000))
        << "no answer";
    return answer.get();
}

TEST_F(WindowBusTest, ASecondStartAsksTheWindowToComeToTheFrontAndForSnapshots) {
    int activated = 0;
    QStringList asked;
    WindowBusService window(
        {.activate = [&] { ++activated; },
         .snap =
             [&](const QString& file) {
                 asked << file;
                 if (file.endsWith(QLatin1String("bad.jpg")))
                     return BusSnapshot{false, QStringLiteral("No camera is running.")};
                 return BusSnapshot{true,
                                    file.isEmpty() ? QStringLiteral("/pics/capture2.jpg") : file};
             }},
        Connect());
    ASSERT_EQ(window.ClaimName(), WindowBusService::Claim::Claimed);
    const WindowBusClient client(Connect());

    EXPECT_TRUE(AskFromAnotherThread([&] { return client.Activate(); }));
    EXPECT_EQ(activated, 1);

    struct Case {
        QString file;
        bool written;
        QString pathOrReason;
    };
    const Case cases[] = {
        {QStringLiteral("/pics/shot.jpg"), true, QStringLiteral("/pics/shot.jpg")},
        {QString(), true, QStringLiteral("/pics/capture2.jpg")},
        {QStringLiteral("/pics/bad.jpg"), false, QStringLiteral("No camera is running.")},
    };
    for (const Case& c : cases) {
        const std::optional<BusSnapshot> answer =
            AskFromAnotherThread([&] { return client.Snap(c.file); });
        ASSERT_TRUE(answer.has_value()) << c.file.toStdString();
        EXPECT_EQ(answer->written, c.written) << c.file.toStdString();
        EXPECT_EQ(answer->pathOrReason, c.pathOrReason) << c.file.toStdString();
    }
    EXPECT_EQ(asked.size(), 3);
}

}  // namespace

namespace {

// `stillframe --serve` passes its whole request on; the window's answer, or its reason for
// refusing, comes back as it gave it.
TEST_F(WindowBusTest, ASecondStartAsksTheWindowToShareItsCameraAndToStop) {
    QList<QStringList> asked;
    WindowBusService window(
        {.serve =
             [&](const QStringList& request) {
                 asked << request;
                 if (request.value(0) == QLatin1String("0.0.0.0:80"))
                     return app::BusServing{false, QStringLiteral("refusing to serve")};
                 return app::BusServing{true, QStringLiteral("http://127.0.0.1:8080/")};
             }},
        Connect());
    ASSERT_EQ(window.ClaimName(), WindowBusService::Claim::Claimed);
    const WindowBusClient client(Connect());
    const QStringList request = {QStringLiteral("8080"), QStringLiteral("/home/u/pw"), QString(),
                                 QString()};
    const auto served = AskFromAnotherThread([&] { return client.Serve(request); });
    ASSERT_TRUE(served);
    EXPECT_TRUE(served->done);
    EXPECT_EQ(served->urlOrReason, "http://127.0.0.1:8080/");
    const auto refused =
        AskFromAnotherThread([&] { return client.Serve({QStringLiteral("0.0.0.0:80")}); });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->done);
    EXPECT_EQ(refused->urlOrReason, "refusing to serve");
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.front(), request);
}

}  // namespace

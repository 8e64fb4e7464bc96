// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// `stillframe --serve` answered by the window, on the in-memory graph: the running camera is
// shared (the window's own session gets the server's frame listener), the title bar and the
// label over the preview say so and where for exactly as long as it lasts, a request that is
// refused changes nothing, and "off" or closing the window ends it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLabel>
#include <string>

#include "app/Form1.h"
#include "tests/app/MainWindowFixture.h"

namespace apptest {
namespace {

// The server's answer to GET `path` at `url` ("http://127.0.0.1:PORT/"); empty when nothing
// answers. The server answers on its own threads: no event loop is needed.
std::string Get(const std::string& url, const std::string& path) {
    const int port = std::stoi(url.substr(url.rfind(':') + 1));
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        const std::string request = "GET " + path + " HTTP/1.0\r\n\r\n";
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            char buffer[4096];
            for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
                answer.append(buffer, std::size_t(n));
        }
    }
    ::close(fd);
    return answer;
}

class WindowSharing : public ::testing::Test {
protected:
    void SetUp() override { f.Start(std::string("#FALSE#\r\n0\r\n\"Cam A\"\r\n")); }

    app::BusServing Serve(const QString& address) { return f.form->ServeForCommand({address}); }
    QString Title() const { return f.form->windowTitle(); }
    QString Label() const { return f.form->Label1->text(); }

    MainWindowFixture f;
};

TEST_F(WindowSharing, RefusedRequestsChangeNothing) {
    struct Case {
        const char* address;
        const char* reasonMentions;
    };
    const Case refused[] = {
        {"0.0.0.0:0", "refusing to serve on 0.0.0.0"},
        {"192.168.1.20:8080", "--serve-password-file"},
        {"nonsense", "port"},
        {"off", "does not share"},
    };
    for (const Case& c : refused) {
        const app::BusServing answer = Serve(QString::fromLatin1(c.address));
        EXPECT_FALSE(answer.done) << c.address;
        EXPECT_TRUE(answer.urlOrReason.contains(QLatin1String(c.reasonMentions)))
            << c.address << ": " << answer.urlOrReason.toStdString();
        EXPECT_EQ(Title(), "Stillframe") << c.address;
        EXPECT_EQ(Label(), "Preview") << c.address;
        EXPECT_FALSE(f.graph->frameListenerSet) << c.address;
    }
}

TEST_F(WindowSharing, TheWindowSaysItSharesItsCameraAndWhereForAsLongAsItDoes) {
    const app::BusServing answer = Serve(QStringLiteral("127.0.0.1:0"));
    ASSERT_TRUE(answer.done) << answer.urlOrReason.toStdString();
    const QString url = answer.urlOrReason;
    ASSERT_TRUE(url.startsWith(QLatin1String("http://127.0.0.1:"))) << url.toStdString();
    EXPECT_TRUE(Title().contains(url)) << Title().toStdString();
    EXPECT_TRUE(Title().contains(QLatin1String("shared"))) << Title().toStdString();
    EXPECT_EQ(Label(), "Preview (shared)");
    EXPECT_TRUE(f.form->Label1->toolTip().contains(url));
    EXPECT_TRUE(f.graph->frameListenerSet) << "the window's own camera session is shared";
    const std::string state = Get(url.toStdString(), "/state");
    EXPECT_NE(state.find("200 OK"), std::string::npos) << state;
    EXPECT_NE(state.find("\"camera\":\"Cam A\""), std::string::npos) << state;

    // A second request while it lasts is refused and names where it is shared.
    const app::BusServing again = Serve(QStringLiteral("127.0.0.1:0"));
    EXPECT_FALSE(again.done);
    EXPECT_TRUE(again.urlOrReason.contains(url)) << again.urlOrReason.toStdString();

    const app::BusServing off = Serve(QStringLiteral("off"));
    EXPECT_TRUE(off.done) << off.urlOrReason.toStdString();
    EXPECT_EQ(Title(), "Stillframe");
    EXPECT_EQ(Label(), "Preview");
    EXPECT_TRUE(f.form->Label1->toolTip().isEmpty());
    EXPECT_FALSE(f.graph->frameListenerSet);
    EXPECT_TRUE(Get(url.toStdString(), "/state").empty()) << "nothing listens any more";
}

TEST_F(WindowSharing, ClosingTheWindowEndsTheSharing) {
    const app::BusServing answer = Serve(QStringLiteral("127.0.0.1:0"));
    ASSERT_TRUE(answer.done) << answer.urlOrReason.toStdString();
    f.form->close();
    EXPECT_TRUE(Get(answer.urlOrReason.toStdString(), "/state").empty());
    EXPECT_FALSE(f.graph->frameListenerSet);
}

}  // namespace
}  // namespace apptest

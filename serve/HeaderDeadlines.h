// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Drops connections whose request headers take too long: a client that sends its request one
// byte a second stays active enough for any idle time-out, and holds a connection (and a
// thread) for as long as it likes. libmicrohttpd has no limit on the time a request's headers
// take, so a thread of our own watches each connection from its start, or from its previous
// response, to its request's headers, and shuts its socket down when the limit passes; the
// server then sees the connection end and closes it as it closes any other. Any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace serve {

class HeaderDeadlines {
public:
    using Clock = std::chrono::steady_clock;

    struct Connection {
        int fd = -1;
        Clock::time_point waitingSince;
        bool waiting = true;  // for a request's headers
    };

    // `dropped` runs (on the watch's thread) for each connection it shuts down.
    HeaderDeadlines(std::chrono::milliseconds limit, std::function<void()> dropped);
    ~HeaderDeadlines();  // stops the watch
    HeaderDeadlines(const HeaderDeadlines&) = delete;
    HeaderDeadlines& operator=(const HeaderDeadlines&) = delete;

    // A connection has started: its headers are awaited. Owned here until Closed.
    Connection* Started(int fd);
    // Its request's headers have all come.
    void HeadersCame(Connection* connection);
    // Its response is done: the next request's headers are awaited.
    void ResponseDone(Connection* connection);
    // It is closed: forgotten before its socket is.
    void Closed(Connection* connection);

private:
    void Watch();

    const std::chrono::milliseconds limit_;
    std::function<void()> dropped_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::set<Connection*> connections_;
    std::thread thread_;
};

}  // namespace serve

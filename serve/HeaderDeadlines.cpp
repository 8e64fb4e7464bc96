// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/HeaderDeadlines.h"

#include <sys/socket.h>

namespace serve {

HeaderDeadlines::HeaderDeadlines(std::chrono::milliseconds limit, std::function<void()> dropped)
    : limit_(limit), dropped_(std::move(dropped)), thread_([this] { Watch(); }) {}

HeaderDeadlines::~HeaderDeadlines() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    thread_.join();
    for (Connection* connection : connections_) delete connection;
}

HeaderDeadlines::Connection* HeaderDeadlines::Started(int fd) {
    auto* connection = new Connection{fd, Clock::now(), true};
    std::lock_guard lock(mutex_);
    connections_.insert(connection);
    return connection;
}

void HeaderDeadlines::HeadersCame(Connection* connection) {
    if (!connection) return;
    std::lock_guard lock(mutex_);
    connection->waiting = false;
}

void HeaderDeadlines::ResponseDone(Connection* connection) {
    if (!connection) return;
    std::lock_guard lock(mutex_);
    connection->waiting = true;
    connection->waitingSince = Clock::now();
}

void HeaderDeadlines::Closed(Connection* connection) {
    if (!connection) return;
    {
        std::lock_guard lock(mutex_);
        connections_.erase(connection);
    }
    delete connection;
}

void HeaderDeadlines::Watch() {
    // A tenth of the limit between looks: a slow client is dropped within 1.1 times the limit.
    const auto every = std::max(limit_ / 10, std::chrono::milliseconds(10));
    std::unique_lock lock(mutex_);
    while (!stop_.wait_for(lock, every, [this] { return stopping_; })) {
        const auto now = Clock::now();
        int dropped = 0;
        for (Connection* connection : connections_)
            if (connection->waiting && connection->fd >= 0 &&
                now - connection->waitingSince > limit_) {
                // The socket stays open, and the fd ours to name, until Closed takes the lock:
                // shutting it down only ends the connection; its server closes it.
                ::shutdown(connection->fd, SHUT_RDWR);
                connection->fd = -1;
                ++dropped;
            }
        if (dropped > 0 && dropped_) {
            lock.unlock();
            for (int i = 0; i < dropped; ++i) dropped_();
            lock.lock();
        }
    }
}

}  // namespace serve

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a server refused, told once per cause: a hostile or broken client repeats itself
// thousands of times, and a log that repeats with it hides everything else. Any thread.

#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace serve {

enum class Refusal {
    TooManyClients,
    NotLoopback,
    SlowHeaders,
    RequestTooLarge,
    Method,
    NoCredentials,
    WrongCredentials,
    NotFound,
};

class RefusalLog {
public:
    explicit RefusalLog(std::function<void(const std::string&)> log) : log_(std::move(log)) {}

    // Logs `line` the first time `cause` is noted, with a word that the same will not be
    // logged again.
    void Note(Refusal cause, const std::string& line) {
        {
            std::lock_guard lock(mutex_);
            if (!seen_.insert(cause).second) return;
        }
        if (log_) log_(line + " (logged once; later refusals of this kind are not)");
    }

private:
    std::function<void(const std::string&)> log_;
    std::mutex mutex_;
    std::set<Refusal> seen_;
};

}  // namespace serve

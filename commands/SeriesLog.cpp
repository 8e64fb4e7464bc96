// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/SeriesLog.h"

#include <ctime>
#include <ostream>

namespace app {

// Writes log lines to err_, each flushed at once. Line adds the local time only when stamped_ is
// set; StampedHere answers false under a non-empty JOURNAL_STREAM, which systemd sets for output
// going to its journal, where entries carry their own time.
bool SeriesLog::StampedHere() {
    const char* journal = std::getenv("JOURNAL_STREAM");
    return !journal || !*journal;
}

void SeriesLog::Line(const std::string& text) {
    err_ << "stillframe: ";
    if (stamped_) {
        const std::time_t now = std::time(nullptr);
        std::tm local = {};
        char stamp[32] = {};
        if (::localtime_r(&now, &local) && std::strftime(stamp, sizeof stamp, "%F %T", &local))
            err_ << stamp << ' ';
    }
    err_ << text << std::endl;
}

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// SIGINT and SIGTERM as an event the loop reads, for a command that runs until stopped (a series,
// a server): the handler only writes a byte, which the event loop reads once the work in hand is
// done. One at a time; the previous handlers come back when it goes. GUI thread.

#include <QSocketNotifier>
#include <csignal>
#include <memory>

namespace app {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // Null when no socket could be had: the signals then end the program as by default.
    QSocketNotifier* Notifier() const { return notifier_.get(); }

private:
    struct sigaction previousInt_ = {};
    struct sigaction previousTerm_ = {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace app

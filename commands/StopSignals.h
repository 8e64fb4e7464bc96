// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// SIGINT and SIGTERM end a series between two snapshots: while an object of this class lives,
// the handler only writes the signal's number to a socket, which the event loop reads once the
// snapshot in hand is written. The handlers before it are put back at its end. One at a time;
// the GUI thread.

#include <QSocketNotifier>
#include <memory>

namespace app {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a signal came; null when the socket could not be made.
    QSocketNotifier* Notifier() const { return notifier_.get(); }
    // The signal that came (SIGINT or SIGTERM), read from the socket; 0 when none.
    int Received();

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A series run by systemd (Type=notify, WatchdogSec=): tells it when the series is running and
// how it goes, and pings its watchdog from the event loop, so a series whose loop hangs is
// restarted. Outside systemd (no NOTIFY_SOCKET) every call does nothing. The GUI thread.

#include <QTimer>
#include <string>

namespace app {

class ServiceNotifier {
public:
    ServiceNotifier();
    ~ServiceNotifier();  // says the service is stopping

    // The series runs (READY=1), with a status line.
    void Ready(const std::string& status);
    void Status(const std::string& status);

private:
    bool notifying_ = false;
    QTimer watchdog_;
};

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/ServiceNotifier.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace app {

ServiceNotifier::ServiceNotifier() {
    const char* socket = std::getenv("NOTIFY_SOCKET");
    notifying_ = socket && *socket;
    if (!notifying_) return;
    std::uint64_t usec = 0;
    // Pinged at half the limit, as systemd advises: the event loop has that long to come round.
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) {
        watchdog_.setInterval(static_cast<int>(std::max<std::uint64_t>(usec / 2000, 1)));
        QObject::connect(&watchdog_, &QTimer::timeout, [] { sd_notify(0, "WATCHDOG=1"); });
        watchdog_.start();
    }
}

ServiceNotifier::~ServiceNotifier() {
    if (notifying_) sd_notify(0, "STOPPING=1");
}

void ServiceNotifier::Ready(const std::string& status) {
    if (notifying_) sd_notifyf(0, "READY=1\nSTATUS=%s", status.c_str());
}

void ServiceNotifier::Status(const std::string& status) {
    if (notifying_) sd_notifyf(0, "STATUS=%s", status.c_str());
}

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/StopSignals.h"

#include <sys/socket.h>
#include <unistd.h>

namespace app {
namespace {

int stopSignalFds[2] = {-1, -1};

void OnStopSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopSignalFds[1], &byte, 1);
}

}  // namespace

StopSignals::StopSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, stopSignalFds) != 0) return;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt_);
    ::sigaction(SIGTERM, &action, &previousTerm_);
    notifier_ = std::make_unique<QSocketNotifier>(stopSignalFds[0], QSocketNotifier::Read);
}

StopSignals::~StopSignals() {
    if (!notifier_) return;
    ::sigaction(SIGINT, &previousInt_, nullptr);
    ::sigaction(SIGTERM, &previousTerm_, nullptr);
    notifier_.reset();
    ::close(stopSignalFds[0]);
    ::close(stopSignalFds[1]);
    stopSignalFds[0] = stopSignalFds[1] = -1;
}

}  // namespace app

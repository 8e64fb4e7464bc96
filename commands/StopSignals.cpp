// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/StopSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace app {
namespace {

// Turns SIGINT and SIGTERM into an event for the Qt loop: the handler writes to end 1 of a socket
// pair, and the notifier watches end 0, which Received reads. The descriptors are globals because
// a signal handler is given no object to find them through.
int stopSignalFds[2] = {-1, -1};
struct sigaction previousActions[2] = {};

void OnStopSignal(int number) {
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(stopSignalFds[1], &byte, 1);
}

}  // namespace

StopSignals::StopSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, stopSignalFds) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousActions[0]);
    ::sigaction(SIGTERM, &action, &previousActions[1]);
    notifier_ = std::make_unique<QSocketNotifier>(stopSignalFds[0], QSocketNotifier::Read);
}

StopSignals::~StopSignals() {
    // Null when the constructor found no socket and so changed no handler.
    if (!notifier_) return;
    ::sigaction(SIGINT, &previousActions[0], nullptr);
    ::sigaction(SIGTERM, &previousActions[1], nullptr);
    notifier_.reset();
    ::close(stopSignalFds[0]);
    ::close(stopSignalFds[1]);
    stopSignalFds[0] = stopSignalFds[1] = -1;
}

int StopSignals::Received() {
    char byte = 0;
    // The socket does not block: with nothing waiting, read gives -1 and the answer is 0.
    return ::read(stopSignalFds[0], &byte, 1) == 1 ? byte : 0;
}

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A process a test starts, with its output (stdout and stderr) appended to a log file and no
// input, stopped by its process id. It dies with the program that started it, however that ends
// (a crash, SIGKILL, a timeout): the kernel sends it SIGKILL then, so no daemon of a test
// outlives the test. Failures to start throw std::runtime_error. Any thread.

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    // Starts arguments[0] (a path) with exactly `environment`.
    ChildProcess(std::vector<std::string> arguments, std::vector<std::string> environment,
                 std::string log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }
    // False once the process has ended (it is then reaped).
    bool Running();
    // SIGTERM, then SIGKILL after 5 s; waits for the process either way. Returns its wait
    // status (as waitpid gives it), or -1 when it had already been reaped.
    int Stop();
    // What the process printed, for failure messages.
    std::string Output() const;

private:
    pid_t pid_ = -1;
    std::string log_;
};

}  // namespace testsupport

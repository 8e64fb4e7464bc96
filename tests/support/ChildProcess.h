#pragma once
// A process a test starts, with its output (stdout and stderr) appended to a log file and no
// input, stopped by its process id. Failures to start throw std::runtime_error.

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
    // SIGTERM, then SIGKILL after 5 s; waits for the process either way.
    void Stop();
    // What the process printed, for failure messages.
    std::string Output() const;

private:
    pid_t pid_ = -1;
    std::string log_;
};

}  // namespace testsupport

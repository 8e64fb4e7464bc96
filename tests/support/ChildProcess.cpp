// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testsupport {

namespace {

// What the forked child needs, all made before the fork: until it execs, a child forked from a
// process with other threads may make only async-signal-safe calls.
struct Launch {
    std::vector<char*> argv, envp;
    const char* log;
    pid_t parent;
    int errorPipe;  // write end; the child writes its errno there when it cannot exec
};

// The child calls the kernel directly: the C library's open, dup2 and write may be replaced in
// a test program (the fake cameras' library replaces them, and takes a lock that another thread
// may have held at the fork).
[[noreturn]] void FailInChild(int errorPipe) noexcept {
    const int error = errno;
    ::syscall(SYS_write, errorPipe, &error, sizeof error);
    ::syscall(SYS_exit_group, 127);
    __builtin_unreachable();
}

// In the forked child: makes `target` the descriptor `fd` is, and closes `fd`.
bool MoveDescriptor(long fd, int target) noexcept {
    if (fd < 0) return false;
    if (fd == target) return true;
    if (::syscall(SYS_dup3, fd, target, 0) < 0) return false;
    ::syscall(SYS_close, fd);
    return true;
}

// In the forked child: never returns.
[[noreturn]] void ExecInChild(const Launch& launch) noexcept {
    // SIGKILL when the thread that forked this child ends, which is when the process ends.
    if (::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0) != 0)
        FailInChild(launch.errorPipe);
    // The parent may have ended before the line above: nothing would kill the child then.
    if (::syscall(SYS_getppid) != launch.parent) ::syscall(SYS_exit_group, 127);
    const std::uint64_t noSignals = 0;  // the kernel's signal set
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &noSignals, nullptr, sizeof noSignals);
    if (!MoveDescriptor(::syscall(SYS_openat, AT_FDCWD, "/dev/null", O_RDONLY), STDIN_FILENO) ||
        !MoveDescriptor(
            ::syscall(SYS_openat, AT_FDCWD, launch.log, O_WRONLY | O_CREAT | O_APPEND, 0644),
            STDOUT_FILENO) ||
        ::syscall(SYS_dup3, STDOUT_FILENO, STDERR_FILENO, 0) < 0)
        FailInChild(launch.errorPipe);
    ::syscall(SYS_execve, launch.argv[0], launch.argv.data(), launch.envp.data());
    FailInChild(launch.errorPipe);
}

// Forks every child on one thread that lives as long as the process: a child's death signal
// fires when the thread that forked it ends, and a test may start a child on a thread of its own
// that ends long before the child should.
class Spawner {
public:
    static Spawner& Instance() {
        static Spawner* spawner = new Spawner;  // never destroyed: its thread runs until exit
        return *spawner;
    }

    // The child's process id, or -1 with `error` set.
    pid_t Fork(const Launch& launch, int& error) {
        std::packaged_task<std::pair<pid_t, int>()> task([&launch] {
            const pid_t pid = ::fork();
            if (pid == 0) ExecInChild(launch);
            return std::make_pair(pid, pid < 0 ? errno : 0);
        });
        std::future<std::pair<pid_t, int>> result = task.get_future();
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        queued_.notify_one();
        const auto [pid, forkError] = result.get();
        error = forkError;
        return pid;
    }

private:
    Spawner() {
        std::thread([this] {
            for (;;) {
                std::unique_lock lock(mutex_);
                queued_.wait(lock, [this] { return !tasks_.empty(); });
                std::packaged_task<std::pair<pid_t, int>()> task = std::move(tasks_.front());
                tasks_.pop_front();
                lock.unlock();
                task();
            }
        }).detach();
    }

    std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<std::packaged_task<std::pair<pid_t, int>()>> tasks_;
};

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, std::vector<std::string> environment,
                           std::string log)
    : log_(std::move(log)) {
    Launch launch{{}, {}, log_.c_str(), ::getpid(), -1};
    for (std::string& argument : arguments) launch.argv.push_back(argument.data());
    launch.argv.push_back(nullptr);
    for (std::string& entry : environment) launch.envp.push_back(entry.data());
    launch.envp.push_back(nullptr);

    auto fail = [&](int error) {
        throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
    };
    // Close-on-exec: it reads as closed, with nothing in it, once the child has started.
    int errorPipe[2];
    if (::pipe2(errorPipe, O_CLOEXEC) != 0) fail(errno);
    launch.errorPipe = errorPipe[1];
    int error = 0;
    pid_ = Spawner::Instance().Fork(launch, error);
    ::close(errorPipe[1]);
    if (pid_ > 0) {
        ssize_t read;
        do read = ::read(errorPipe[0], &error, sizeof error);
        while (read < 0 && errno == EINTR);
        if (read <= 0) error = 0;
    }
    ::close(errorPipe[0]);
    if (pid_ > 0 && error) {
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (pid_ < 0) fail(error);
}

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Running() {
    if (pid_ < 0) return false;
    if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
}

int ChildProcess::Stop() {
    if (pid_ < 0) return -1;
    int status = 0;
    ::kill(pid_, SIGTERM);
    for (int waited = 0; waited < 500; ++waited) {
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return status;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

std::string ChildProcess::Output() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace testsupport

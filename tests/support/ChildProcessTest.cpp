// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A test's child process ends with the test: when the program that started it is killed, and
// not before, when the thread that started it ends. Also the test program's main: run as
// `test_support --start-and-wait PROGRAM` it starts PROGRAM with ChildProcess, prints its
// process id and waits to be killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"

extern char** environ;

namespace {

using testsupport::ChildProcess;

constexpr const char* kSleep = "/bin/sleep";

// This process's environment: a child that outlived its test would show as the test's.
std::vector<std::string> Environment() {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    return environment;
}

// A log file in a temporary folder of the test's own.
class ChildProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path() / "childprocess-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::string Log(const std::string& name) const { return folder_ + "/" + name; }

private:
    std::string folder_;
};

// Reaps `pid`, a child of this process, once it has ended; its wait status, or -1 if it still
// runs after `limit`.
int WaitForEnd(pid_t pid, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > until) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

TEST_F(ChildProcessTest, DiesWithTheProgramThatStartedItWhenThatIsKilled) {
    // Orphans of this process's children become its own, so that it can reap the one the killed
    // program left.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    ChildProcess program({"/proc/self/exe", "--start-and-wait", kSleep}, Environment(),
                         Log("program.log"));
    pid_t child = 0;
    for (int waited = 0; waited < 1000 && !child; ++waited) {
        std::istringstream(program.Output()) >> child;
        if (!child) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(child, 0) << program.Output();

    ::kill(program.Pid(), SIGKILL);
    const int status = WaitForEnd(child, std::chrono::seconds(10));
    if (status == -1) ::kill(child, SIGKILL);  // reaped by the subreaper at this test's end
    ASSERT_NE(status, -1) << "the child outlived the program that started it";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
}

TEST_F(ChildProcessTest, OutlivesTheThreadThatStartedIt) {
    std::unique_ptr<ChildProcess> child;
    pid_t threadId = 0;
    std::thread([&] {
        child = std::make_unique<ChildProcess>(std::vector<std::string>{kSleep, "600"},
                                               Environment(), Log("sleep.log"));
        threadId = ::gettid();
    }).join();
    // Once the thread's entry is gone, the kernel has sent whatever its end sends.
    const std::string task = "/proc/self/task/" + std::to_string(threadId);
    for (int waited = 0; waited < 1000 && std::filesystem::exists(task); ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_FALSE(std::filesystem::exists(task));

    const int status = child->Stop();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)
        << "ended by our SIGTERM, not before: " << status;
}

TEST_F(ChildProcessTest, WritesItsOutputToTheLogAndSaysWhyItCannotStart) {
    {
        ChildProcess echo({"/bin/sh", "-c", "echo out; echo err >&2; cat"}, Environment(),
                          Log("echo.log"));
        for (int waited = 0; waited < 1000 && echo.Running(); ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(echo.Running()) << "its input is empty";
        EXPECT_EQ(echo.Output(), "out\nerr\n");
    }
    try {
        ChildProcess missing({"/nonexistent/program"}, {}, Log("missing.log"));
        FAIL() << "started a program that does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos)
            << error.what();
    }
}

// As `test_support --start-and-wait PROGRAM`: PROGRAM runs 600 s unless killed.
[[noreturn]] void StartAndWait(const char* program) {
    ChildProcess child({program, "600"}, Environment(), "/dev/null");
    std::cout << child.Pid() << std::endl;
    for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--start-and-wait") StartAndWait(argv[2]);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The fake preloaded into programs that know nothing of it: gst-launch-1.0 streams a fake
// camera, and a program told to reach cameras through libv4l2 is refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/fakecam/FakeCameras.h"

using fakecam::FakeCameras;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string output;
};

// Runs `arguments` with the fake preloaded and `extra` added to the environment; stops it by
// its process id if it has not finished within 20 s.
Outcome RunPreloaded(std::vector<std::string> arguments, std::vector<std::string> extra = {}) {
    std::vector<std::string> environment = fakecam::EnvironmentWithFake();
    environment.insert(environment.end(), extra.begin(), extra.end());
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string log = FakeCameras::Dir() + "/preloaded.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid;
    Outcome outcome;
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error) return outcome;
    int status = 0;
    for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
        if (waited == 2000) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        usleep(10000);
    }
    if (WIFEXITED(status)) outcome.exitCode = WEXITSTATUS(status);
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    outcome.output = text.str();
    return outcome;
}

class Preloaded : public testing::Test {
protected:
    void TearDown() override { FakeCameras::RemoveAll(); }
};

TEST_F(Preloaded, GstLaunchStreamsAFakeCamera) {
    std::string node = FakeCameras::AddCamera("cam", {"formats=YUYV:640x480@30"});
    Outcome outcome = RunPreloaded({"gst-launch-1.0", "-q", "v4l2src", "device=" + node,
                                    "num-buffers=30", "!", "videoconvert", "!", "fakesink"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
}

TEST_F(Preloaded, RefusesProgramsThatWouldGoThroughLibv4l2) {
    Outcome outcome = RunPreloaded({"true"}, {"GST_V4L2_USE_LIBV4L2=1"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.output.find("GST_V4L2_USE_LIBV4L2 is set"), std::string::npos)
        << outcome.output;
}

}  // namespace

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Finding the processes that have a device node open, from /proc as fuser does: each holder
// once, with its command name; a symbolic link is followed only to a video device.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/gst/cameras/DeviceHolders.h"
#include "tests/doubles/TempFolder.h"
#include "tests/integration/GraphTestSupport.h"
#include "tests/support/ChildProcess.h"

namespace {

using camera::CameraHolder;

// A `sleep` that holds `file` open on fd 3 until the test stops it.
std::unique_ptr<testsupport::ChildProcess> Holding(const std::string& file,
                                                   const std::string& log) {
    return std::make_unique<testsupport::ChildProcess>(
        std::vector<std::string>{"/bin/sh", "-c", "exec 3<\"$0\"; exec sleep 60", file},
        std::vector<std::string>{"PATH=/usr/bin:/bin"}, log);
}

bool Holds(const std::vector<CameraHolder>& holders, int pid, const char* program) {
    return std::find(holders.begin(), holders.end(), CameraHolder{pid, program}) != holders.end();
}

TEST(DeviceHolders, EveryProcessWithTheNodeOpenIsFoundByName) {
    fakes::TempFolder folder;
    const std::string node = folder.File("video7");
    std::ofstream(node) << "a stand-in for a device node";
    auto first = Holding(node, folder.File("first.log"));
    auto second = Holding(node, folder.File("second.log"));

    ASSERT_TRUE(graphtest::WaitFor([&] {
        const auto holders = gstplatform::ProcessesHolding(node);
        return Holds(holders, first->Pid(), "sleep") && Holds(holders, second->Pid(), "sleep");
    })) << first->Output()
        << second->Output();
    const auto holders = gstplatform::ProcessesHolding(node);
    const auto found = [&](int pid) {
        return std::count_if(holders.begin(), holders.end(),
                             [pid](const CameraHolder& h) { return h.pid == pid; });
    };
    EXPECT_EQ(found(first->Pid()), 1) << "a process is found once";
    EXPECT_EQ(found(::getpid()), 0) << "this test has the file closed";

    // The kernel names the file with its folder's links resolved.
    std::filesystem::create_directory_symlink(folder.Path(), folder.File("linked"));
    EXPECT_TRUE(Holds(gstplatform::ProcessesHolding(folder.File("linked") + "/video7"),
                      first->Pid(), "sleep"));

    // A link to a file that is no video device is not followed: a stand-in node that links to
    // /dev/null would otherwise name every process with /dev/null open.
    const std::string link = folder.File("video8");
    std::filesystem::create_symlink(node, link);
    EXPECT_TRUE(gstplatform::ProcessesHolding(link).empty());
    EXPECT_TRUE(gstplatform::ProcessesHolding("").empty());

    first->Stop();
    second->Stop();
    EXPECT_TRUE(gstplatform::ProcessesHolding(node).empty());
}

}  // namespace

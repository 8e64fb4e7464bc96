// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The name the program gives the desktop for its windows (the Wayland app id) is the installed
// desktop entry's, and the AppStream metainfo launches that same entry: a shell finds the icon
// and groups the windows, a software centre starts the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/toolkit/Toolkit.h"
#include "tests/app/AppTestSupport.h"

namespace apptest {
namespace {

TEST(DesktopEntry, TheProgramTheEntryAndTheMetainfoAgreeOnItsName) {
    const std::filesystem::path packaging = STILLFRAME_SOURCE_DIR "/packaging";
    const std::string entry = std::string(toolkit::kDesktopFileName) + ".desktop";
    EXPECT_TRUE(std::filesystem::is_regular_file(packaging / entry)) << entry;

    std::string metainfo;
    for (const auto& file : std::filesystem::directory_iterator(packaging))
        if (file.path().string().ends_with(".metainfo.xml")) metainfo = ReadBytes(file.path());
    ASSERT_FALSE(metainfo.empty()) << "no metainfo in " << packaging;
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">" + entry + "</launchable>"),
              std::string::npos)
        << "the metainfo launches another desktop entry than " << entry;
}

}  // namespace
}  // namespace apptest

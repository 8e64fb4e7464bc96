// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Free names for a series of snapshots and for copies of a damaged settings file, on a real
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "app/FreeName.h"
#include "tests/doubles/TempFolder.h"

namespace apptest {
namespace {

namespace fs = std::filesystem;

TEST(FreeName, CountUpCountsTheNumberAtTheEnd) {
    const std::pair<const char*, const char*> cases[] = {
        {"capture", "capture2"},
        {"shot7", "shot8"},
        {"shot09", "shot10"},
        {"v99", "v100"},
        {"9", "10"},
        {"", "2"},
        {"2024-05-01", "2024-05-02"},
        {"Settings.txt.bak", "Settings.txt.bak2"},
        {"a99999999999999999999999", "a100000000000000000000000"},
    };
    for (const auto& [stem, counted] : cases) EXPECT_EQ(app::CountUp(stem), counted) << stem;
}

// What the save dialog offers for a title in a folder that holds some files already.
TEST(FreeName, TheDialogIsOfferedTheFirstFreeName) {
    struct Case {
        std::vector<std::string> files;  // in the folder; a name ending in "/" is a folder
        const char* title;
        const char* offered;
    };
    const Case cases[] = {
        {{}, "capture", "capture"},
        {{"capture.jpg"}, "capture", "capture2"},  // the dialog adds ".jpg" to a bare name
        {{"capture"}, "capture", "capture"},       // "capture" itself is not what is written
        {{"capture.jpg"}, "capture.jpg", "capture2.jpg"},
        {{"capture.jpg", "capture2.jpg"}, "capture2.jpg", "capture3.jpg"},
        {{"capture.jpg", "capture3.jpg"}, "capture.jpg", "capture2.jpg"},
        {{"shot7.jpg"}, "shot7.jpg", "shot8.jpg"},
        {{"shot09.jpg"}, "shot09.jpg", "shot10.jpg"},
        {{"photo.png"}, "photo.png", "photo2.png"},
        {{"capture.jpg/"}, "capture.jpg", "capture2.jpg"},
        {{"holiday.2024.jpg"}, "holiday.2024.jpg", "holiday.2025.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        fakes::TempFolder folder;
        for (const auto& name : c.files) {
            if (name.back() == '/')
                fs::create_directory(folder.File(name));
            else
                std::ofstream(folder.File(name)) << "taken";
        }
        EXPECT_EQ(app::OfferedFileTitle(folder.Path().string(), c.title, ".jpg"), c.offered);
    }
}

TEST(FreeName, ADanglingLinkOrAMissingFolderCountAsTheyWouldForTheDialog) {
    fakes::TempFolder folder;
    fs::create_symlink("gone.jpg", folder.File("capture.jpg"));
    EXPECT_EQ(app::OfferedFileTitle(folder.Path().string(), "capture", ".jpg"), "capture2");
    EXPECT_EQ(app::OfferedFileTitle(folder.File("no-such-folder"), "capture", ".jpg"), "capture");
    EXPECT_EQ(app::OfferedFileTitle(folder.Path().string(), "", ".jpg"), "");
}

TEST(FreeName, AFolderFullBeyondTheTriesGetsThePlainName) {
    int asked = 0;
    EXPECT_EQ(app::FirstFreeName("capture.jpg", ".jpg",
                                 [&](const std::string&) {
                                     ++asked;
                                     return true;
                                 }),
              "capture.jpg");
    EXPECT_EQ(asked, 10001);
}

}  // namespace
}  // namespace apptest

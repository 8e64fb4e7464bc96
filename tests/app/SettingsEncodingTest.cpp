// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// A Settings.txt written where another encoding was in use: its bytes survive the program's
// rewrite of the file, though they are not UTF-8.
#include <QAction>

#include "tests/app/MainWindowFixture.h"

namespace apptest {
namespace {

// Windows-1252 "Caméra": the é is the single byte E9, which no UTF-8 text holds alone.
TEST(SettingsEncoding, ANameThatIsNotUtf8IsWrittenBackByteForByte) {
    const std::string fixture = ReadBytes(STILLFRAME_APP_FIXTURES "/Settings-windows-1252.txt");
    ASSERT_NE(fixture.find("Cam\xe9ra"), std::string::npos) << fixture;
    MainWindowFixture f;
    f.Start(fixture);
    EXPECT_TRUE(f.toolkit->messages.empty()) << "the file is sound";
    EXPECT_EQ(f.form->Menu().CameraCaption(0), "Cam\xe9ra");
    // Shown with a replacement character, as the menu can show nothing else for that byte.
    EXPECT_EQ(f.form->Menu().CameraAction(0)->text(), QString::fromUtf8("Cam\xef\xbf\xbdra"));

    // Adding a camera rewrites the file: the old lines stay as they were, the new one follows.
    f.AddCamera("Cam B");
    EXPECT_EQ(ReadBytes("Settings.txt"),
              "#FALSE#\r\n2\r\n\"Cam\xe9ra\"\r\n\"Cam A\"\r\n\"Cam B\"\r\n");
}

}  // namespace
}  // namespace apptest

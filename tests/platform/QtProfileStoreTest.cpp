// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The user's camera profiles in their INI file: the file's layout (which users' existing files
// have), one entry per camera name whatever characters it holds, damaged entries ignored, and a
// write that fails told to the caller with the file's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/qtcore/QtProfileStore.h"
#include "tests/doubles/TempFolder.h"

namespace {

using camera::VideoFormat;
using qtplatform::QtProfileStore;

// The text must be a valid format, as the parse result is dereferenced unchecked. Damaged formats
// therefore go into the file as raw text and not through here.
VideoFormat Format(const char* text) {
    return *VideoFormat::Parse(text);
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the text is in the file before the next read. It makes no folders: the parent must exist.
void Spit(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(QtProfileStore, KeepsTheFileLayoutUsersFilesHave) {
    fakes::TempFolder folder;
    // The stillframe folder does not exist yet, so the first write has to make it.
    const std::string path = folder.File("stillframe/cameras.ini");
    QtProfileStore store(path);
    ASSERT_TRUE(store.WriteControls("Test Pattern Camera", {{"brightness", 600}, {"hue", -5}}));
    ASSERT_TRUE(store.WriteFormat("Test Pattern Camera", Format("320x240@30/1:YUY2")));
    ASSERT_TRUE(store.WriteFormat("Cam/1", Format("1280x720@30/1:MJPEG")));
    // A slash in a name is escaped twice: "Cam/1" becomes "Cam%2F1", whose percent sign then
    // becomes "%25", giving "Cam%252F1". A space is escaped once, to "%20". Sections and keys
    // stand in alphabetical order, not in the order they were written.
    EXPECT_EQ(fakes::FileContent(path),
              "[Cam%252F1]\nformat=1280x720@30/1:MJPEG\n\n"
              "[Test%20Pattern%20Camera]\ncontrols\\brightness=600\ncontrols\\hue=-5\n"
              "format=320x240@30/1:YUY2\n");

    // A file as the user has it loads.
    Spit(path,
         "[Test%20Pattern%20Camera]\nformat=1280x720@30/1:MJPEG\ncontrols\\saturation=-1000\n"
         "controls\\auto_exposure=1\n");
    // The same store object wrote the earlier content, so this also shows that Read picks up a
    // file changed behind its back.
    const camera::CameraProfile profile = store.Read("Test Pattern Camera");
    EXPECT_EQ(profile.format, Format("1280x720@30/1:MJPEG"));
    EXPECT_EQ(profile.controls,
              (std::map<std::string, int>{{"auto_exposure", 1}, {"saturation", -1000}}));
}

TEST(QtProfileStore, EveryCameraNameKeepsItsOwnEntry) {
    fakes::TempFolder folder;
    QtProfileStore settings(folder.File("cameras.ini"));
    // Names that could fall together or break the syntax: both kinds of slash, a name that equals
    // the escaped form of another ("Cam%2F1" beside "Cam/1"), non-ASCII letters in UTF-8, and
    // brackets with an equals sign.
    const std::pair<const char*, const char*> cameras[] = {
        {"Cam", "640x480@30/1:YUY2"},
        {"Cam/1", "320x240@30/1:YUY2"},
        {"Cam\\1", "1280x720@30/1:MJPEG"},
        {"Cam%2F1", "1920x1080@30/1:MJPEG"},
        {"Kamera \xc3\xa4 #2", "160x120@15/1:NV12"},
        {"[Cam]=x", "800x600@30/1:YUY2"},
    };
    // All names are written before the first is read back; if two shared an entry, the later write
    // would have replaced the earlier format.
    for (auto [camera, format] : cameras) ASSERT_TRUE(settings.WriteFormat(camera, Format(format)));
    for (auto [camera, format] : cameras)
        EXPECT_EQ(settings.Read(camera).format->Serialize(), format) << camera;
    // Names are case-sensitive: "cam" has no entry although "Cam" does, and a camera without an
    // entry has no format.
    EXPECT_FALSE(settings.Read("cam").format);
}

TEST(QtProfileStore, EachWriteReplacesOnlyItsOwnPart) {
    fakes::TempFolder folder;
    QtProfileStore store(folder.File("cameras.ini"));
    ASSERT_TRUE(store.WriteControls("Cam", {{"brightness", 10}, {"contrast", 20}}));
    ASSERT_TRUE(store.WriteFormat("Cam", Format("640x480@30/1:YUY2")));
    // The controls are replaced as a set, not merged: brightness and contrast go, and only hue is
    // left. The format, written in between, must survive.
    ASSERT_TRUE(store.WriteControls("Cam", {{"hue", 5}}));
    const camera::CameraProfile profile = store.Read("Cam");
    EXPECT_EQ(profile.format, Format("640x480@30/1:YUY2"));
    EXPECT_EQ(profile.controls, (std::map<std::string, int>{{"hue", 5}}));
}

TEST(QtProfileStore, DamagedEntriesAreIgnored) {
    fakes::TempFolder folder;
    const std::string path = folder.File("cameras.ini");
    QtProfileStore store(path);
    // A null text means that no file is made for the case.
    struct Case {
        const char* what;
        const char* text;
        bool hasFormat;
        std::map<std::string, int> controls;
    };
    // Values are judged one by one. In the first case the format and the brightness are dropped,
    // while hue=7 in the same section is still read.
    const Case cases[] = {
        {"values that do not parse",
         "[Cam]\nformat=9999x1@0/0:??\ncontrols\\brightness=bright\ncontrols\\hue=7\n",
         false,
         {{"hue", 7}}},
        {"not a settings file at all", "\x01\xff[[[\n=\n\xfe", false, {}},
        {"no such file", nullptr, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's file, without which the last case would find one; removing a
        // file that is not there is no error.
        std::filesystem::remove(path);
        if (c.text) Spit(path, c.text);
        const camera::CameraProfile profile = store.Read("Cam");
        EXPECT_EQ(profile.format.has_value(), c.hasFormat);
        EXPECT_EQ(profile.controls, c.controls);
    }
}

TEST(QtProfileStore, AWriteThatFailsIsToldWithTheFilesPath) {
    fakes::TempFolder folder;
    // A file where the store's folder would be: the folder cannot be made.
    Spit(folder.File("stillframe"), "");
    const std::string path = folder.File("stillframe/cameras.ini");
    QtProfileStore store(path);
    // Both kinds of write are tried, in this order, and neither may succeed. The result converts
    // to false and still carries the path, so the caller can name the file to the user.
    for (const camera::ProfileWrite& write : {store.WriteFormat("Cam", Format("640x480@30/1:YUY2")),
                                              store.WriteControls("Cam", {{"brightness", 1}})}) {
        EXPECT_FALSE(write);
        EXPECT_EQ(write.filePath, path);
    }
    // The path comes with a successful write too.
    const camera::ProfileWrite written =
        QtProfileStore(folder.File("cameras.ini")).WriteFormat("Cam", Format("640x480@30/1:YUY2"));
    EXPECT_TRUE(written);
    EXPECT_EQ(written.filePath, folder.File("cameras.ini"));
}

}  // namespace

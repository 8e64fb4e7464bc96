// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The camera list and its file, on the window's real Qt menu and on an in-memory menu alike.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <optional>

#include "app/CameraMenuItems.h"
#include "app/QtCameraMenu.h"
#include "app/SettingsFile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MenuDouble.h"

namespace apptest {
namespace {

// Checks how the settings file is read, written, backed up and deleted, using real files in a
// temporary directory. A load gives the names, the remembered index, a flag and a problem text;
// LoadInto passes the names to a CameraMenuItems list, and a save writes the list's names back.
// The load and the later save or delete go through the same SettingsFile object, since a damaged
// file found by the load is kept as a copy by the later call. The typed tests run once for each
// menu kind, which MenuHolder constructs.
template <class Menu>
struct MenuHolder {
    Menu menu;
};
template <>
struct MenuHolder<app::QtCameraMenu> {
    // Declared before menu, which is built from its address; members are destroyed in reverse
    // order, so the bar also outlives the menu.
    QMenuBar bar;
    app::QtCameraMenu menu{&bar};
};

// Appends to whatever the list already holds, and does so even when a problem is returned, because
// the valid names of a damaged file are still wanted. The result is "" when the file read whole.
std::string LoadInto(app::SettingsFile& file, app::CameraMenuItems& list, std::int16_t& current,
                     bool& configPin) {
    app::LoadedSettings loaded = file.LoadSettings();
    for (const auto& name : loaded.names) list.Append(name);
    current = loaded.currentCamera;
    configPin = loaded.configPin;
    return loaded.problem;
}

// The order of the members matters: the directory is there before anything that works in it, and
// holder comes before list, which is built on its menu. The starting values, index -1 and flag
// false, are those that loading a missing file gives.
template <class Menu>
class SettingsTest : public ::testing::Test {
protected:
    TempDirectory directory;
    MenuHolder<Menu> holder;
    std::int16_t current = -1;
    bool configPin = false;
    app::CameraMenuItems list{holder.menu};
    app::SettingsFile file;

    app::CameraMenu& menu() { return holder.menu; }
    // Loads into the list, as the window does.
    std::string Load() { return LoadInto(file, list, current, configPin); }
    std::string Save() { return file.SaveSettings(configPin, current, list.Names()); }
};

using Menus = ::testing::Types<MenuDouble, app::QtCameraMenu>;
// Each TYPED_TEST below is compiled and run for both types, so the two menus have to behave alike
// to pass.
TYPED_TEST_SUITE(SettingsTest, Menus);

struct LoadCase {
    const char* what;
    std::optional<std::string> bytes;  // nullopt: no file
    const char* names;                 // joined by " | "
    bool configPin;
    std::int16_t current;
    const char* problem;  // "" when the file reads whole
};

// No names and a single empty name both give "", so the row with an empty name has a second name
// after it and expects " | Cam".
std::string Joined(const std::vector<std::string>& names) {
    std::string joined;
    for (std::size_t i = 0; i < names.size(); ++i) joined += (i ? " | " : "") + names[i];
    return joined;
}

const LoadCase kLoadCases[] = {
    {"no file", std::nullopt, "", false, -1, ""},
    {"lines 1 and 2 only", "#TRUE#\r\n-1\r\n", "", true, -1, ""},
    {"names and index 1", "#FALSE#\r\n1\r\n\"Cam A\"\r\n\"Cam B\"\r\n\"Cam C\"\r\n",
     "Cam A | Cam B | Cam C", false, 1, ""},
    {"names and index -1", "#TRUE#\r\n-1\r\n\"Cam A\"\r\n\"Cam B\"\r\n", "Cam A | Cam B", true, -1,
     ""},
    {"commas and spaces",
     "#FALSE#\r\n0\r\n\"Logitech, HD Pro Webcam C920\"\r\n\"  two  spaces \"\r\n",
     "Logitech, HD Pro Webcam C920 |   two  spaces ", false, 0, ""},
    {"a camera named like the placeholder", "#FALSE#\r\n0\r\n\"no cameras\"\r\n\"Cam\"\r\n",
     "no cameras | Cam", false, 0, ""},
    {"an empty name", "#FALSE#\r\n-1\r\n\"\"\r\n\"Cam\"\r\n", " | Cam", false, -1, ""},
    {"line feeds alone", "#FALSE#\n0\n\"Cam\"\n", "Cam", false, 0, ""},
    {"last line without its end", "#FALSE#\r\n0\r\n\"Cam\"", "Cam", false, 0, ""},

    // Not damage: empty lines at the end, blanks around the index, an index below -1.
    {"a trailing empty line", "#FALSE#\r\n0\r\n\"Cam\"\r\n\r\n", "Cam", false, 0, ""},
    {"empty lines after line 2", "#TRUE#\r\n-1\r\n\r\n\n", "", true, -1, ""},
    {"spaces around the index", "#FALSE#\r\n 1 \r\n\"Cam A\"\r\n\"Cam B\"\r\n", "Cam A | Cam B",
     false, 1, ""},
    {"index below -1", "#FALSE#\r\n-2\r\n\"Cam\"\r\n", "Cam", false, -1, ""},
    {"lowest index", "#TRUE#\r\n-32768\r\n", "", true, -1, ""},

    // Damaged files: every valid line is kept, the first fault is named, and no camera is
    // remembered.
    {"empty file", "", "", false, -1, "The file is empty."},
    {"only an empty line", "\r\n", "", false, -1, "The file is empty."},
    {"line 1 not a flag", "TRUE\r\n0\r\n\"Cam\"\r\n", "Cam", false, -1,
     "Line 1 is neither #TRUE# nor #FALSE#."},
    {"line 1 lost", "0\r\n\"Cam A\"\r\n\"Cam B\"\r\n", "Cam A | Cam B", false, -1,
     "Line 1 is neither #TRUE# nor #FALSE#."},
    {"line 2 not a number", "#TRUE#\r\nzero\r\n\"Cam\"\r\n", "Cam", true, -1,
     "Line 2 is not a whole number from -32768 to 32767."},
    {"line 2 beyond 16 bits", "#TRUE#\r\n32768\r\n\"Cam\"\r\n", "Cam", true, -1,
     "Line 2 is not a whole number from -32768 to 32767."},
    {"cut after line 1", "#FALSE#\r\n", "", false, -1, "The file ends after line 1."},
    {"cut inside a name", "#TRUE#\r\n1\r\n\"Cam A\"\r\n\"Cam B", "Cam A", true, -1,
     "The file ends inside line 4."},
    {"a bad name line", "#FALSE#\r\n0\r\n\"Cam A\"\r\nCam B\r\n\"Cam C\"\r\n", "Cam A | Cam C",
     false, -1, "Line 4 is not a camera name between double quotes."},
    {"an empty line between names", "#FALSE#\r\n0\r\n\"Cam A\"\r\n\r\n\"Cam B\"\r\n",
     "Cam A | Cam B", false, -1, "Line 4 is not a camera name between double quotes."},
    {"several bad lines", "#FALSE#\r\nx\r\n\"Cam A\"\r\ny\r\n\"Cam B\"\r\nz\r\n", "Cam A | Cam B",
     false, -1, "Line 2 is not a whole number from -32768 to 32767."},
    {"a quote inside a name", "#FALSE#\r\n-1\r\n\"Cam \"B\"\"\r\n", "", false, -1,
     "Line 3 is not a camera name between double quotes."},
    {"index past the list", "#FALSE#\r\n2\r\n\"Cam A\"\r\n\"Cam B\"\r\n", "Cam A | Cam B", false,
     -1, "Line 2 remembers camera 2, but the file lists 2 only."},
    {"index with no names", "#FALSE#\r\n0\r\n", "", false, -1,
     "Line 2 remembers camera 0, but the file lists no camera."},
};

TEST(SettingsFile, LoadsEveryCase) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.what);
        // A new directory for each row, so that "no file" does not find the file of an earlier
        // row.
        TempDirectory directory;
        app::SettingsFile file;
        if (c.bytes) WriteBytes("Settings.txt", *c.bytes);

        const app::LoadedSettings loaded = file.LoadSettings();
        EXPECT_EQ(loaded.problem, c.problem);
        EXPECT_EQ(Joined(loaded.names), c.names);
        EXPECT_EQ(loaded.configPin, c.configPin);
        EXPECT_EQ(loaded.currentCamera, c.current);
        // ReadBytes gives "<missing>" when there is no file, so the first row also checks that
        // loading does not create one.
        EXPECT_EQ(ReadBytes("Settings.txt"), c.bytes.value_or("<missing>"))
            << "loading never writes";
    }
}

TYPED_TEST(SettingsTest, WritesTheShortestFiles) {
    // The members of a base class that depends on a template parameter are not found by their
    // plain names, hence this-> in the typed tests.
    this->configPin = true;
    ASSERT_EQ(this->Save(), "");
    // The length is part of the check: 6 characters for the flag, 2 for the index and two line
    // ends of 2 make 12. With #FALSE# it is 13. No line follows for an empty list.
    EXPECT_EQ(ReadBytes("Settings.txt"), std::string("#TRUE#\r\n-1\r\n", 12));

    this->configPin = false;
    ASSERT_EQ(this->Save(), "");
    EXPECT_EQ(ReadBytes("Settings.txt"), std::string("#FALSE#\r\n-1\r\n", 13));
}

// The names are chosen to be awkward: one equals the placeholder's caption, one has a comma, one
// has outer and double spaces, and one has letters outside ASCII.
TYPED_TEST(SettingsTest, NamesReadBackUnchanged) {
    const std::vector<std::string> names = {"no cameras", "Logitech, HD Pro Webcam C920",
                                            " spaced  name ", "Caméra intégrée"};
    for (const auto& name : names) this->list.Append(name);
    this->current = 1;
    ASSERT_EQ(this->Save(), "");
    const std::string expected =
        "#FALSE#\r\n1\r\n\"no cameras\"\r\n\"Logitech, HD Pro Webcam C920\"\r\n\" spaced  name "
        "\"\r\n"
        "\"Caméra intégrée\"\r\n";
    EXPECT_EQ(ReadBytes("Settings.txt"), expected);

    MenuHolder<TypeParam> again;
    // These two start with values other than the expected 1 and false, so the checks below fail if
    // the load does not set them.
    std::int16_t current = -1;
    bool configPin = true;
    app::CameraMenuItems reloaded(again.menu);
    app::SettingsFile file;
    EXPECT_EQ(LoadInto(file, reloaded, current, configPin), "");
    EXPECT_EQ(reloaded.Names(), names);
    EXPECT_EQ(current, 1);
    EXPECT_FALSE(configPin);
    // Saving what was just loaded must give the same bytes, so repeated loads and saves do not
    // alter the file.
    ASSERT_EQ(file.SaveSettings(configPin, current, reloaded.Names()), "");
    EXPECT_EQ(ReadBytes("Settings.txt"), expected);
}

TYPED_TEST(SettingsTest, KeepsADamagedFileBeforeTheFirstWrite) {
    const std::string damaged = "#TRUE#\r\n1\r\n\"Cam A\"\r\n\"Cam B";
    WriteBytes("Settings.txt", damaged);
    // The load comes first because it is what finds the damage; the copy checked below is made by
    // the save that follows.
    ASSERT_NE(this->Load(), "");

    ASSERT_EQ(this->Save(), "");
    EXPECT_EQ(ReadBytes("Settings.txt.bak"), damaged);
    // The cut name "Cam B is dropped and "Cam A" stays. The file said index 1, but a damaged file
    // loads with -1, and that is what gets written.
    EXPECT_EQ(ReadBytes("Settings.txt"), "#TRUE#\r\n-1\r\n\"Cam A\"\r\n");

    // Later writes leave the copy alone.
    this->configPin = false;
    ASSERT_EQ(this->Save(), "");
    EXPECT_EQ(ReadBytes("Settings.txt.bak"), damaged);
    EXPECT_EQ(ReadBytes("Settings.txt"), "#FALSE#\r\n-1\r\n\"Cam A\"\r\n");
}

// Older copies of damaged files are never replaced: the copy takes the first free name, also
// when one is taken between reading the file and writing the new one.
TYPED_TEST(SettingsTest, KeepsADamagedFileUnderAFreeName) {
    struct Case {
        std::vector<std::string> before;  // copies there when the file is read
        const char* takenMeanwhile;       // a copy made after reading, or nullptr
        const char* kept;                 // the name the damaged file is kept under
    };
    // The first gap is taken, not the number after the highest: with .bak and .bak3 present the
    // copy becomes .bak2. In the last row .bak is free when the file is read and taken by the time
    // of the save, so the name has to be looked for again then.
    const Case cases[] = {
        {{}, nullptr, "Settings.txt.bak"},
        {{"Settings.txt.bak"}, nullptr, "Settings.txt.bak2"},
        {{"Settings.txt.bak", "Settings.txt.bak2"}, nullptr, "Settings.txt.bak3"},
        {{"Settings.txt.bak", "Settings.txt.bak3"}, nullptr, "Settings.txt.bak2"},
        {{}, "Settings.txt.bak", "Settings.txt.bak2"},
    };
    const std::string damaged = "#TRUE#\r\n1\r\n\"Cam A\"\r\nCam B\r\n\"Cam C\"\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept + std::string(c.takenMeanwhile ? " (one taken meanwhile)" : ""));
        // These locals hide the fixture's members of the same names, so that each row starts with
        // an empty directory, an empty list and a SettingsFile that has read nothing.
        TempDirectory directory;
        MenuHolder<TypeParam> holder;
        std::int16_t current = -1;
        bool configPin = false;
        app::CameraMenuItems list(holder.menu);
        app::SettingsFile file;
        // Each older copy contains its own name, so one that was replaced or swapped with another
        // would be noticed.
        for (const auto& name : c.before) WriteBytes(name, "older copy " + name);
        WriteBytes("Settings.txt", damaged);

        ASSERT_NE(LoadInto(file, list, current, configPin), "");
        // With a copy made meanwhile, the name known after reading differs from the one used in
        // the end, so it is compared only in the other rows.
        if (!c.takenMeanwhile) {
            EXPECT_EQ(file.BackupName(), c.kept) << "the name the message gives";
        }
        if (c.takenMeanwhile)
            WriteBytes(c.takenMeanwhile, "older copy " + std::string(c.takenMeanwhile));
        ASSERT_EQ(file.SaveSettings(configPin, current, list.Names()), "");

        EXPECT_EQ(ReadBytes(c.kept), damaged);
        for (const auto& name : c.before) EXPECT_EQ(ReadBytes(name), "older copy " + name);
        if (c.takenMeanwhile) {
            EXPECT_EQ(ReadBytes(c.takenMeanwhile), "older copy " + std::string(c.takenMeanwhile));
        }
        // Every valid name survives the first write, also those after the bad line.
        EXPECT_EQ(ReadBytes("Settings.txt"), "#TRUE#\r\n-1\r\n\"Cam A\"\r\n\"Cam C\"\r\n");
    }
}

TYPED_TEST(SettingsTest, DeletingADamagedFileKeepsItsCopy) {
    WriteBytes("Settings.txt", "garbage");
    ASSERT_NE(this->Load(), "");
    // Deleting counts as the first change to the damaged file: its bytes go to the copy before the
    // name Settings.txt disappears.
    this->file.DeleteSettings();
    EXPECT_EQ(ReadBytes("Settings.txt"), "<missing>");
    EXPECT_EQ(ReadBytes("Settings.txt.bak"), "garbage");

    // A sound file is simply deleted.
    WriteBytes("Settings.txt", "#TRUE#\r\n-1\r\n");
    // A new object, because this->file is the one that read the garbage; this one has seen a sound
    // file only.
    app::SettingsFile sound;
    ASSERT_EQ(sound.LoadSettings().problem, "");
    sound.DeleteSettings();
    EXPECT_EQ(ReadBytes("Settings.txt"), "<missing>");
    sound.DeleteSettings();  // a missing file is no failure
}

TYPED_TEST(SettingsTest, AFailedWriteLeavesNoPartialFile) {
    // A folder in the file's place: the new file cannot be renamed over it.
    std::filesystem::create_directory("Settings.txt");
    // A file inside makes the folder non-empty, so a plain remove could not clear it out of the
    // way either.
    WriteBytes("Settings.txt/keep", "x");
    this->list.Append("Cam");
    // The menu is dumped before and after, since a failed save must leave the items as they were.
    const std::string before = DumpCameras(this->menu()) + " / " + DumpFixed(this->menu());
    EXPECT_EQ(this->Save(), "It could not be written: Is a directory.");
    EXPECT_TRUE(std::filesystem::is_directory("Settings.txt"));
    int entries = 0;
    // The iterator does not go into folders, so Settings.txt counts as one entry and the file in
    // it is not counted; a temporary file left behind would make it 2.
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file is removed";
    EXPECT_EQ(DumpCameras(this->menu()) + " / " + DumpFixed(this->menu()), before);
}

// Settings.txt kept elsewhere through a link stays there; one made read-only stays as it is.
TYPED_TEST(SettingsTest, WritesThroughALinkAndRefusesAReadOnlyFile) {
    namespace fs = std::filesystem;
    fs::create_directory("dotfiles");
    WriteBytes("dotfiles/Settings.txt", "#FALSE#\r\n-1\r\n");
    fs::create_symlink("dotfiles/Settings.txt", "Settings.txt");
    this->list.Append("Cam");
    ASSERT_EQ(this->Save(), "");
    // Renaming a new file over the link itself would put a regular file here and leave the old
    // content in dotfiles.
    EXPECT_TRUE(fs::is_symlink("Settings.txt"));
    EXPECT_EQ(ReadBytes("dotfiles/Settings.txt"), "#FALSE#\r\n-1\r\n\"Cam\"\r\n");

    // On POSIX systems a rename needs write permission for the folder, not for the file it
    // replaces, so a read-only file would not stop one by itself.
    fs::permissions("dotfiles/Settings.txt", fs::perms::owner_read | fs::perms::group_read);
    // Changes what would be written, so the unchanged #FALSE# below shows that the save did not
    // get through.
    this->configPin = true;
    EXPECT_EQ(this->Save(), "It could not be written: Permission denied.");
    EXPECT_EQ(ReadBytes("dotfiles/Settings.txt"), "#FALSE#\r\n-1\r\n\"Cam\"\r\n");
}

TYPED_TEST(SettingsTest, IsCameraInMenuComparesEveryCameraExactly) {
    EXPECT_FALSE(this->list.IsCameraInMenu("no cameras")) << "the placeholder is no camera";
    this->list.Append("USB Camera");
    this->list.Append("Test Pattern Camera");
    // No camera runs, yet the listed ones count: a second copy must not be added.
    EXPECT_TRUE(this->list.IsCameraInMenu("Test Pattern Camera"));
    EXPECT_TRUE(this->list.IsCameraInMenu("USB Camera"));
    // The comparison takes case and trailing spaces into account, so this and the next name count
    // as different cameras.
    EXPECT_FALSE(this->list.IsCameraInMenu("usb camera"));
    EXPECT_FALSE(this->list.IsCameraInMenu("USB Camera "));

    // Clearing brings the placeholder back as item 0, so the menu still has an item although the
    // list holds no camera.
    this->list.Clear();
    EXPECT_EQ(DumpCameras(this->menu()), "no cameras[-]");
    EXPECT_FALSE(this->list.IsCameraInMenu("USB Camera"));
    EXPECT_FALSE(this->list.HoldsCameras());
}

}  // namespace
}  // namespace apptest

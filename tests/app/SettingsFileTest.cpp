// The camera list and its file, on the window's real Qt menu and on an in-memory menu alike.
#include <gtest/gtest.h>

#include <QMenuBar>
#include <optional>

#include "app/CameraList.h"
#include "app/QtCameraMenu.h"
#include "app/SettingsFile.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MenuDouble.h"

namespace apptest {
namespace {

template <class Menu>
struct MenuHolder {
    Menu menu;
};
template <>
struct MenuHolder<app::QtCameraMenu> {
    QMenuBar bar;
    app::QtCameraMenu menu{&bar};
};

template <class Menu>
class SettingsTest : public ::testing::Test {
protected:
    TempDirectory directory;
    MenuHolder<Menu> holder;
    std::int16_t current = -1;
    app::CameraList list{holder.menu, current};
    app::SettingsFile file;

    app::CameraMenu& menu() { return holder.menu; }
    std::string Load() { return file.LoadSettings(list); }
};

using Menus = ::testing::Types<MenuDouble, app::QtCameraMenu>;
TYPED_TEST_SUITE(SettingsTest, Menus);

struct LoadCase {
    const char* what;
    std::optional<std::string> bytes;  // nullopt: no file
    const char* cameras;
    const char* fixed;
    std::int16_t current;
    const char* problem;  // "" when the file reads whole
};

const LoadCase kLoadCases[] = {
    {"no file", std::nullopt, "no cameras[-]", "", -1, ""},
    {"lines 1 and 2 only", "#TRUE#\r\n-1\r\n", "no cameras[-]", "pin", -1, ""},
    {"names and index 1", "#FALSE#\r\n1\r\n\"Cam A\"\r\n\"Cam B\"\r\n\"Cam C\"\r\n",
     "Cam A | Cam B[x-] | Cam C", "stop remove", 1, ""},
    {"names and index -1", "#TRUE#\r\n-1\r\n\"Cam A\"\r\n\"Cam B\"\r\n", "Cam A | Cam B",
     "pin remove", -1, ""},
    {"commas and spaces",
     "#FALSE#\r\n0\r\n\"Logitech, HD Pro Webcam C920\"\r\n\"  two  spaces \"\r\n",
     "Logitech, HD Pro Webcam C920[x-] |   two  spaces ", "stop remove", 0, ""},
    {"a camera named like the placeholder", "#FALSE#\r\n0\r\n\"no cameras\"\r\n\"Cam\"\r\n",
     "no cameras[x-] | Cam", "stop remove", 0, ""},
    {"an empty name", "#FALSE#\r\n-1\r\n\"\"\r\n\"Cam\"\r\n", " | Cam", "remove", -1, ""},
    {"line feeds alone", "#FALSE#\n0\n\"Cam\"\n", "Cam[x-]", "stop remove", 0, ""},
    {"last line without its end", "#FALSE#\r\n0\r\n\"Cam\"", "Cam[x-]", "stop remove", 0, ""},

    // Damaged files: what was valid is kept, and no camera is remembered.
    {"empty file", "", "no cameras[-]", "", -1, "The file is empty."},
    {"line 1 not a flag", "TRUE\r\n0\r\n\"Cam\"\r\n", "no cameras[-]", "", -1,
     "Line 1 is neither #TRUE# nor #FALSE#."},
    {"line 2 not a number", "#TRUE#\r\nzero\r\n\"Cam\"\r\n", "no cameras[-]", "pin", -1,
     "Line 2 is not a whole number from -32768 to 32767."},
    {"line 2 beyond 16 bits", "#TRUE#\r\n32768\r\n\"Cam\"\r\n", "no cameras[-]", "pin", -1,
     "Line 2 is not a whole number from -32768 to 32767."},
    {"cut after line 1", "#FALSE#\r\n", "no cameras[-]", "", -1, "The file ends after line 1."},
    {"cut inside a name", "#TRUE#\r\n1\r\n\"Cam A\"\r\n\"Cam B", "Cam A", "pin remove", -1,
     "The file ends inside line 4."},
    {"a bad name line", "#FALSE#\r\n0\r\n\"Cam A\"\r\nCam B\r\n\"Cam C\"\r\n", "Cam A", "remove",
     -1, "Line 4 is not a camera name between double quotes."},
    {"a quote inside a name", "#FALSE#\r\n-1\r\n\"Cam \"B\"\"\r\n", "no cameras[-]", "", -1,
     "Line 3 is not a camera name between double quotes."},
    {"index past the list", "#FALSE#\r\n2\r\n\"Cam A\"\r\n\"Cam B\"\r\n", "Cam A | Cam B", "remove",
     -1, "Line 2 remembers camera 2, but the file lists 2 only."},
    {"index with no names", "#FALSE#\r\n0\r\n", "no cameras[-]", "", -1,
     "Line 2 remembers camera 0, but the file lists no camera."},
    {"index below -1", "#FALSE#\r\n-2\r\n\"Cam\"\r\n", "Cam", "remove", -1,
     "Line 2 remembers camera -2, but the file lists 1 only."},
};

TYPED_TEST(SettingsTest, LoadsEveryCase) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.what);
        TempDirectory directory;
        MenuHolder<TypeParam> holder;
        std::int16_t current = 7;
        app::CameraList list(holder.menu, current);
        app::SettingsFile file;
        if (c.bytes) WriteBytes("Settings.txt", *c.bytes);

        EXPECT_EQ(file.LoadSettings(list), c.problem);
        EXPECT_EQ(DumpCameras(holder.menu), c.cameras);
        EXPECT_EQ(DumpFixed(holder.menu), c.fixed);
        EXPECT_EQ(current, c.current);
        EXPECT_EQ(ReadBytes("Settings.txt"), c.bytes.value_or("<missing>"))
            << "loading never writes";
    }
}

TYPED_TEST(SettingsTest, WritesTheShortestFiles) {
    this->menu().SetChecked(app::MenuItem::ConfigPin, true);
    ASSERT_EQ(this->file.SaveSettings(this->list), "");
    EXPECT_EQ(ReadBytes("Settings.txt"), std::string("#TRUE#\r\n-1\r\n", 12));

    this->menu().SetChecked(app::MenuItem::ConfigPin, false);
    ASSERT_EQ(this->file.SaveSettings(this->list), "");
    EXPECT_EQ(ReadBytes("Settings.txt"), std::string("#FALSE#\r\n-1\r\n", 13));
}

TYPED_TEST(SettingsTest, NamesReadBackUnchanged) {
    const std::vector<std::string> names = {"no cameras", "Logitech, HD Pro Webcam C920",
                                            " spaced  name ", "Caméra intégrée"};
    for (const auto& name : names) this->list.Append(name);
    this->current = 1;
    ASSERT_EQ(this->file.SaveSettings(this->list), "");
    const std::string expected =
        "#FALSE#\r\n1\r\n\"no cameras\"\r\n\"Logitech, HD Pro Webcam C920\"\r\n\" spaced  name "
        "\"\r\n"
        "\"Caméra intégrée\"\r\n";
    EXPECT_EQ(ReadBytes("Settings.txt"), expected);

    MenuHolder<TypeParam> again;
    std::int16_t current = -1;
    app::CameraList reloaded(again.menu, current);
    app::SettingsFile file;
    EXPECT_EQ(file.LoadSettings(reloaded), "");
    EXPECT_EQ(reloaded.Names(), names);
    EXPECT_EQ(current, 1);
    ASSERT_EQ(file.SaveSettings(reloaded), "");
    EXPECT_EQ(ReadBytes("Settings.txt"), expected);
}

TYPED_TEST(SettingsTest, KeepsADamagedFileBeforeTheFirstWrite) {
    const std::string damaged = "#TRUE#\r\n1\r\n\"Cam A\"\r\n\"Cam B";
    WriteBytes("Settings.txt", damaged);
    ASSERT_NE(this->Load(), "");

    ASSERT_EQ(this->file.SaveSettings(this->list), "");
    EXPECT_EQ(ReadBytes("Settings.txt.bak"), damaged);
    EXPECT_EQ(ReadBytes("Settings.txt"), "#TRUE#\r\n-1\r\n\"Cam A\"\r\n");

    // Later writes leave the copy alone.
    this->menu().SetChecked(app::MenuItem::ConfigPin, false);
    ASSERT_EQ(this->file.SaveSettings(this->list), "");
    EXPECT_EQ(ReadBytes("Settings.txt.bak"), damaged);
    EXPECT_EQ(ReadBytes("Settings.txt"), "#FALSE#\r\n-1\r\n\"Cam A\"\r\n");
}

TYPED_TEST(SettingsTest, DeletingADamagedFileKeepsItsCopy) {
    WriteBytes("Settings.txt", "garbage");
    ASSERT_NE(this->Load(), "");
    this->file.DeleteSettings();
    EXPECT_EQ(ReadBytes("Settings.txt"), "<missing>");
    EXPECT_EQ(ReadBytes("Settings.txt.bak"), "garbage");

    // A sound file is simply deleted.
    WriteBytes("Settings.txt", "#TRUE#\r\n-1\r\n");
    app::SettingsFile sound;
    ASSERT_EQ(sound.LoadSettings(this->list), "");
    sound.DeleteSettings();
    EXPECT_EQ(ReadBytes("Settings.txt"), "<missing>");
    sound.DeleteSettings();  // a missing file is no failure
}

TYPED_TEST(SettingsTest, AFailedWriteLeavesNoPartialFile) {
    // A folder in the file's place: the new file cannot be renamed over it.
    std::filesystem::create_directory("Settings.txt");
    WriteBytes("Settings.txt/keep", "x");
    this->list.Append("Cam");
    const std::string before = DumpCameras(this->menu()) + " / " + DumpFixed(this->menu());
    EXPECT_EQ(this->file.SaveSettings(this->list), "It could not be written: Is a directory.");
    EXPECT_TRUE(std::filesystem::is_directory("Settings.txt"));
    int entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 1) << "the temporary file is removed";
    EXPECT_EQ(DumpCameras(this->menu()) + " / " + DumpFixed(this->menu()), before);
}

TYPED_TEST(SettingsTest, IsCameraInMenuComparesEveryCameraExactly) {
    EXPECT_FALSE(this->list.IsCameraInMenu("no cameras")) << "the placeholder is no camera";
    this->list.Append("USB Camera");
    this->list.Append("Test Pattern Camera");
    // No camera runs, yet the listed ones count: a second copy must not be added.
    EXPECT_TRUE(this->list.IsCameraInMenu("Test Pattern Camera"));
    EXPECT_TRUE(this->list.IsCameraInMenu("USB Camera"));
    EXPECT_FALSE(this->list.IsCameraInMenu("usb camera"));
    EXPECT_FALSE(this->list.IsCameraInMenu("USB Camera "));

    this->list.Clear();
    EXPECT_EQ(DumpCameras(this->menu()), "no cameras[-]");
    EXPECT_FALSE(this->list.IsCameraInMenu("USB Camera"));
    EXPECT_FALSE(this->list.HoldsCameras());
}

}  // namespace
}  // namespace apptest

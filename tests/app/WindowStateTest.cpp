// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The window's check marks and usable items, derived from the camera list, the current camera,
// whether it runs, the option, a snapshot under way and a camera switch, whatever the menu
// showed before.
#include <gtest/gtest.h>

#include "app/CameraMenuItems.h"
#include "app/WindowState.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/MenuDouble.h"

namespace apptest {
namespace {

struct StateCase {
    const char* what;
    std::vector<std::string> names;
    std::int16_t currentCamera;
    bool cameraRuns;
    bool configPin;
    const char* menu;  // DumpCameras / DumpFixed afterwards
    bool snapUsable;
    // The snapshot facts, after the outcome since most cases leave them false.
    bool snapping = false;
    bool stoppedForSwitch = false;
};

// clang-format off: one case a line, as a table reads
const StateCase kCases[] = {
    {"AnEmptyList", {}, -1, false, false, "no cameras[-] / ", false},
    {"AnEmptyListWithTheOption", {}, -1, false, true, "no cameras[-] / pin", false},
    {"CamerasNoneRunning", {"Cam A", "Cam B"}, -1, false, false, "Cam A | Cam B / remove", false},
    {"Camera1Running", {"Cam A", "Cam B"}, 1, true, false, "Cam A | Cam B[x-] / filter stop remove", true},
    {"Camera1RememberedWhileNoneRuns", {"Cam A", "Cam B"}, 1, false, false, "Cam A | Cam B / remove", false},
    {"ACameraNamedLikeThePlaceholder", {"no cameras"}, 0, true, true, "no cameras[x-] / pin filter stop remove", true},
    // A snapshot under way: the buttons wait for it, the menu is as before.
    {"Camera1RunningWhileASnapshotIsTaken", {"Cam A", "Cam B"}, 1, true, false, "Cam A | Cam B[x-] / filter stop remove", false, true},
    // Camera 0 stopped to start camera 1: the buttons stay usable while camera 1 starts, and
    // after it when both cameras failed to start.
    {"Camera0StoppedForASwitch", {"Cam A", "Cam B"}, 0, false, false, "Cam A | Cam B / remove", true, false, true},
    {"ASwitchInWhichBothCamerasFailed", {"Cam A", "Cam B"}, -1, false, false, "Cam A | Cam B / remove", true, false, true},
    {"ASnapshotAfterBothCamerasFailed", {"Cam A", "Cam B"}, -1, false, true, "Cam A | Cam B / pin remove", false, true, true},
};
// clang-format on

class WindowState : public ::testing::TestWithParam<StateCase> {};

TEST_P(WindowState, SetsEveryMarkFromTheFacts) {
    const StateCase& c = GetParam();
    MenuDouble menu;
    app::CameraMenuItems cameras(menu);
    for (const auto& name : c.names) cameras.Append(name);
    // Every mark the opposite of the design state first: nothing may be left as it was.
    for (auto& item : menu.cameras) item = {item.caption, true, !item.enabled};
    for (auto& [id, item] : menu.fixed) item = {item.caption, !item.checked, !item.enabled};

    const bool snapUsable = app::ShowWindowState(
        menu,
        {cameras, c.currentCamera, c.cameraRuns, c.configPin, c.snapping, c.stoppedForSwitch});

    EXPECT_EQ(DumpCameras(menu) + " / " + DumpFixed(menu), c.menu);
    EXPECT_EQ(snapUsable, c.snapUsable);
    EXPECT_TRUE(menu.fixed.at(app::MenuItem::AddNew).enabled) << "adding is always possible";
}

INSTANTIATE_TEST_SUITE_P(Table, WindowState, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace apptest

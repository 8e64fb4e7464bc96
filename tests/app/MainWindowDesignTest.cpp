// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The main window's design: places and sizes at 96 DPI (15 twips per pixel), captions and the
// menu's start state.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "app/Form1.h"
#include "app/SnapshotPane.h"
#include "preview/DSPreview.h"
#include "tests/app/AppTestSupport.h"
#include "tests/doubles/FakeGraph.h"
#include "tests/doubles/RecordingToolkit.h"

namespace apptest {
namespace {

// "caption" per action, "-" for a separator, "[ ]" or "[x]" for a check item, "[-]" when
// disabled.
std::vector<std::string> Describe(const QMenu* menu) {
    // The marks are added in a fixed order, check state before "[-]", so a disabled check item
    // that is not checked reads "no cameras[ ][-]".
    std::vector<std::string> items;
    for (const QAction* action : menu->actions()) {
        // Separators are kept in the list so that the grouping of the menu is compared as well as
        // its items.
        if (action->isSeparator()) {
            items.push_back("-");
            continue;
        }
        std::string item = action->text().toStdString();
        if (action->isCheckable()) item += action->isChecked() ? "[x]" : "[ ]";
        if (!action->isEnabled()) item += "[-]";
        items.push_back(item);
    }
    return items;
}

TEST(MainWindowDesign, PlacesEveryControlAtNinetySixDpi) {
    TempDirectory directory;
    // Comes before Form1, which takes its scale from the toolkit while it is built. At 96 DPI an
    // inch of 1440 twips gives 15 twips per pixel.
    fakes::InstallRecordingToolkit();  // 15 twips per pixel
    Form1 form;

    EXPECT_EQ(form.windowTitle(), "Stillframe") << "a Wayland title bar shows only this";
    EXPECT_FALSE(form.windowFlags() & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes are what keeps a Qt window from being resized.
    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the border is fixed";
    EXPECT_EQ(form.centralWidget()->size(), QSize(666, 356));
    EXPECT_FALSE(form.windowIcon().isNull());

    struct Place {
        const char* name;
        QWidget* widget;
        QRect pixels;
    };
    // The numbers hang together: two columns 322 wide start at 6 and 338, and 338 + 322 + 6 gives
    // the window's 666. The Snap button ends at 247 + 81 = 328, the right edge of the preview, and
    // Snap+Save begins at the left edge of the snapshot pane. Moving one control means checking
    // its neighbours.
    const Place places[] = {
        {"Label1", form.Label1, {6, 4, 322, 17}},
        {"dspPreview", form.dspPreview, {6, 24, 322, 264}},
        {"Label2", form.Label2, {338, 4, 322, 17}},
        {"picSnapshot", form.picSnapshot, {338, 24, 322, 264}},
        {"cmdSnap", form.cmdSnap, {247, 316, 81, 33}},
        {"cmdSnapSave", form.cmdSnapSave, {338, 316, 81, 33}},
    };
    for (const Place& place : places)
        EXPECT_EQ(place.widget->geometry(), place.pixels) << place.name;

    EXPECT_EQ(form.Label1->text(), "Preview");
    EXPECT_EQ(form.Label2->text(), "Snapshot");
    EXPECT_TRUE(form.Label1->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(form.cmdSnap->text(), "Snap");
    EXPECT_EQ(form.cmdSnapSave->text(), "Snap+Save");
    EXPECT_FALSE(form.cmdSnap->isEnabled());
    EXPECT_FALSE(form.cmdSnapSave->isEnabled());
    // 4800 twips are 320 pixels, two fewer than the pane's outer width of 322, which leaves one
    // pixel of border on each side.
    EXPECT_DOUBLE_EQ(form.picSnapshot->InnerWidthTwips(), 4800);
    EXPECT_TRUE(form.picSnapshot->Canvas().isNull());
    EXPECT_EQ(form.Label1->font().pointSize(), 9);
    EXPECT_EQ(form.cmdSnap->font().pointSize(), 9);
}

TEST(MainWindowDesign, CamerasMenuStartsInItsDesignState) {
    TempDirectory directory;
    fakes::InstallRecordingToolkit();
    Form1 form;
    EXPECT_EQ(form.Menu().CamerasMenu()->title(), "Cameras");
    // The whole list is compared, so a new, moved or renamed menu item has to be entered here too.
    EXPECT_EQ(
        Describe(form.Menu().CamerasMenu()),
        (std::vector<std::string>{"Configure capture properties on start[ ]", "-", "Start camera",
                                  "Configure camera properties...[-]", "Stop camera[-]", "-",
                                  "Add new camera...", "Remove camera list[-]"}));
    // The start menu is not empty without cameras: it holds one disabled placeholder, which is not
    // a camera, so the current camera stays -1.
    EXPECT_EQ(Describe(form.Menu().StartMenu()), (std::vector<std::string>{"no cameras[ ][-]"}));
    EXPECT_EQ(form.CurrentCamera(), -1);
}

TEST(MainWindowDesign, StartUpWithoutSettingsShowsNothingAndWritesNothing) {
    TempDirectory directory;
    auto toolkit = fakes::InstallRecordingToolkit();
    // Set before the form is built and loaded, so that the folder is in place whenever the form
    // asks for it.
    toolkit->picturesFolder = "/home/someone/Bilder";
    Form1 form;
    form.Load();
    EXPECT_EQ(form.SaveFolder(), "/home/someone/Bilder") << "snapshots go to the Pictures folder";
    EXPECT_EQ(form.SaveFileTitle(), "capture");
    EXPECT_EQ(form.CurrentCamera(), -1);
    EXPECT_TRUE(toolkit->messages.empty());
    EXPECT_FALSE(form.isVisible()) << "the caller shows the window";
    EXPECT_EQ(DumpCameras(form.Menu()), "no cameras[-]");
    // ReadBytes gives "<missing>" when there is no file, so this tells a file never written from
    // an empty one.
    EXPECT_EQ(ReadBytes("Settings.txt"), "<missing>");
}

}  // namespace
}  // namespace apptest

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The add-camera dialog on the recording helper component and the in-memory graph.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>

#include "app/Form2.h"
#include "tests/doubles/FakeGraph.h"
#include "tests/doubles/RecordingToolkit.h"

namespace apptest {
namespace {

// Works a Form2 with key, mouse and button events while test doubles supply the toolkit, the graph
// and the list of devices. A test passes device names to Show, the dialog fills its list from them
// as it is shown, and the test then reads the rows, sends input and checks Oked and CameraName.
// One dialog lives through a whole test, so several showings in a row reveal what carries over.
// The toolkit must be in place before the dialog is constructed, the other two doubles by the
// first showing.
class AddDialogTest : public ::testing::Test {
protected:
    // GoogleTest calls this after the fixture's members are built, so dialog_ already exists when
    // the graph and the helper go in. That is early enough because the devices are enumerated on
    // showing, not on construction.
    void SetUp() override {
        graph_->registry = fakes::StandardRegistry({});
        fakes::InstallFakeGraph(graph_);
        fakes::InstallFakeHelper(helper_);
    }

    // The device list must be set before show(), which is when the dialog enumerates. Qt ignores
    // show() on a widget that is already visible, so a test that wants a fresh list hides, cancels
    // or accepts the dialog first.
    void Show(std::vector<std::string> devices) {
        helper_->devices = std::move(devices);
        dialog_.show();
    }

    std::vector<std::string> Entries() const {
        std::vector<std::string> entries;
        for (int i = 0; i < dialog_.lstFilters->count(); ++i)
            entries.push_back(dialog_.lstFilters->item(i)->text().toStdString());
        return entries;
    }

    // The dialog's own focusWidget() names its focused child even if the window is not the active
    // one, which the application's would not. Without a focused child the list gets the key. A key
    // the target ignores travels on to its parents.
    void PressKey(int key) {
        QWidget* target = dialog_.focusWidget() ? dialog_.focusWidget() : dialog_.lstFilters;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // A double-click as the window system delivers it: press, release, double-click, release.
    void DoubleClickAt(QPoint where) {
        QWidget* viewport = dialog_.lstFilters->viewport();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, where, viewport->mapToGlobal(where), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }

    // The row counts in the sorted list, not in the order given to Show, and the point is in
    // viewport coordinates, as DoubleClickAt needs.
    QPoint CentreOfEntry(int row) const {
        return dialog_.lstFilters->visualItemRect(dialog_.lstFilters->item(row)).center();
    }

    // Installed first: the dialog converts its layout with the toolkit's twips per pixel.
    std::shared_ptr<fakes::RecordingToolkit> toolkit_ = fakes::InstallRecordingToolkit();
    std::shared_ptr<fakes::GraphScript> graph_ = std::make_shared<fakes::GraphScript>();
    std::shared_ptr<fakes::HelperScript> helper_ = std::make_shared<fakes::HelperScript>();
    QWidget owner_;
    Form2 dialog_{&owner_};
};

// By code points "USB Video" would come before "beta"; without regard to case it lands between
// "beta" and "zeta cam". "Alpha" and "alpha" keep the order in which they were given.
TEST_F(AddDialogTest, ListsDevicesSortedWithoutRegardToCase) {
    Show({"zeta cam", "Alpha", "beta", "USB Video", "alpha"});
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"Alpha", "alpha", "beta", "USB Video", "zeta cam"}));
    EXPECT_TRUE(dialog_.lstFilters->selectedItems().isEmpty());
    EXPECT_FALSE(dialog_.cmdOk->isEnabled());
    EXPECT_EQ(
        helper_->log,
        (std::vector<std::string>{"EnumerateCategory {860BB310-5D01-11d0-BD3B-00A0C911CE86}"}));
    EXPECT_EQ(graph_->graphsCreated, 1) << "a graph manager is held while the list fills";
    EXPECT_EQ(graph_->graphsAlive, 0);

    PressKey(Qt::Key_Return);
    EXPECT_TRUE(dialog_.isVisible()) << "Enter does nothing while Ok is disabled";
    // Row 2 is "beta" after sorting. Making a row current also selects it, which enables Ok.
    dialog_.lstFilters->setCurrentRow(2);
    EXPECT_TRUE(dialog_.cmdOk->isEnabled());
    dialog_.cmdOk->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_TRUE(dialog_.Oked);
    EXPECT_EQ(dialog_.CameraName, "beta");
}

TEST_F(AddDialogTest, OneDeviceIsSelectedWithOkFocusedSoEnterAccepts) {
    Show({"Test Pattern Camera"});
    ASSERT_EQ(dialog_.lstFilters->selectedItems().size(), 1);
    EXPECT_TRUE(dialog_.cmdOk->isEnabled());
    EXPECT_EQ(dialog_.focusWidget(), dialog_.cmdOk);

    PressKey(Qt::Key_Return);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_TRUE(dialog_.Oked);
    EXPECT_EQ(dialog_.CameraName, "Test Pattern Camera");
}

// The built-in test camera is always listed: the one real camera beside it is the obvious
// choice too. With two real cameras the user chooses.
TEST_F(AddDialogTest, OneRealCameraBesideTheTestCameraIsSelected) {
    struct Case {
        std::vector<std::string> devices;
        const char* selected;  // nullptr: nothing selected
    };
    // In the second row the selected camera is at index 1, so simply picking the first entry would
    // fail. In the fourth, two cameras of the same name still count as two, and nothing is picked.
    const Case cases[] = {
        {{"USB Camera", "Test Pattern Camera"}, "USB Camera"},
        {{"Webcam Z", "Test Pattern Camera"}, "Webcam Z"},  // sorted after the test camera
        {{"USB Camera", "HD Webcam", "Test Pattern Camera"}, nullptr},
        {{"USB Camera", "USB Camera", "Test Pattern Camera"}, nullptr},
        {{"USB Camera", "HD Webcam"}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected ? c.selected : "nothing selected");
        Show(c.devices);
        const auto selected = dialog_.lstFilters->selectedItems();
        if (!c.selected) {
            EXPECT_TRUE(selected.isEmpty());
            EXPECT_FALSE(dialog_.cmdOk->isEnabled());
            // Each round has to end with the dialog hidden, or the next Show would not refill the
            // list: here through Cancel, below through Return.
            dialog_.cmdCancel->click();
            continue;
        }
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front()->text().toStdString(), c.selected);
        EXPECT_TRUE(dialog_.cmdOk->isEnabled());
        EXPECT_EQ(dialog_.focusWidget(), dialog_.cmdOk);
        PressKey(Qt::Key_Return);
        EXPECT_FALSE(dialog_.isVisible());
        EXPECT_TRUE(dialog_.Oked);
        EXPECT_EQ(dialog_.CameraName, c.selected);
    }
}

TEST_F(AddDialogTest, NoDeviceLeavesOnlyCancel) {
    Show({});
    EXPECT_EQ(dialog_.lstFilters->count(), 0);
    EXPECT_FALSE(dialog_.cmdOk->isEnabled());
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_FALSE(dialog_.Oked);
}

// Oked tells how the latest showing ended, while CameraName changes on acceptance alone: it stays
// "Cam B" through a cancel and a close.
TEST_F(AddDialogTest, CancelAndCloseBoxKeepTheLastAcceptedName) {
    Show({"Cam B", "Cam A"});
    DoubleClickAt(CentreOfEntry(1));
    ASSERT_FALSE(dialog_.isVisible()) << "a double-click on an entry accepts it";
    EXPECT_TRUE(dialog_.Oked);
    EXPECT_EQ(dialog_.CameraName, "Cam B");

    // The next showing rebuilds the list from a new enumeration and selects nothing.
    Show({"Cam C", "Cam B", "Cam A"});
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Cam A", "Cam B", "Cam C"}));
    EXPECT_TRUE(dialog_.lstFilters->selectedItems().isEmpty());
    EXPECT_FALSE(dialog_.cmdOk->isEnabled());
    dialog_.cmdCancel->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_FALSE(dialog_.Oked);
    EXPECT_EQ(dialog_.CameraName, "Cam B");

    Show({"Cam A", "Cam B"});
    dialog_.lstFilters->setCurrentRow(0);
    dialog_.close();
    EXPECT_FALSE(dialog_.isVisible()) << "the close box hides the dialog";
    EXPECT_FALSE(dialog_.Oked);
    EXPECT_EQ(dialog_.CameraName, "Cam B");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"Cam A", "Cam B"})) << "it stays loaded";
}

// The single device is already selected and Ok enabled, so a dialog that accepted on a
// double-click anywhere would close here. The assertion on indexAt makes sure the point really
// misses the entries.
TEST_F(AddDialogTest, DoubleClickBelowTheEntriesDoesNothing) {
    Show({"Test Pattern Camera"});
    ASSERT_TRUE(dialog_.cmdOk->isEnabled());
    const QPoint belowEntries(10, dialog_.lstFilters->viewport()->height() - 5);
    ASSERT_FALSE(dialog_.lstFilters->indexAt(belowEntries).isValid());
    DoubleClickAt(belowEntries);
    EXPECT_TRUE(dialog_.isVisible());
    EXPECT_FALSE(dialog_.Oked);
    EXPECT_EQ(dialog_.CameraName, "");
}

// The dialog is checked as constructed, without being shown. Equal minimum and maximum sizes make
// it fixed. The list ends at 298 and the buttons run from 304 to 329 within a height of 334.
TEST_F(AddDialogTest, DesignAtNinetySixDpi) {
    EXPECT_EQ(dialog_.windowTitle(), "Add new camera");
    EXPECT_EQ(dialog_.minimumSize(), QSize(285, 334));
    EXPECT_EQ(dialog_.maximumSize(), QSize(285, 334));
    EXPECT_FALSE(dialog_.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(dialog_.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(dialog_.lstFilters->geometry(), QRect(0, 0, 285, 298));
    EXPECT_EQ(dialog_.cmdOk->geometry(), QRect(148, 304, 57, 25));
    EXPECT_EQ(dialog_.cmdCancel->geometry(), QRect(220, 304, 57, 25));
    EXPECT_EQ(dialog_.cmdOk->text(), "Ok");
    EXPECT_EQ(dialog_.cmdCancel->text(), "Cancel");
    EXPECT_TRUE(dialog_.cmdOk->isDefault());
    EXPECT_FALSE(dialog_.cmdOk->isEnabled());
}

// The user's language orders the list, letter case aside, numbers as numbers: "Écran" sorts
// with the E's (before "Zeta", where code points would put it last), "Camera 10" after
// "Camera 2". Entries that compare equal keep the order in which they were listed.
TEST_F(AddDialogTest, SortsForTheUsersLanguageIgnoringCase) {
    struct Case {
        QLocale locale;
        std::vector<std::string> devices;
        std::vector<std::string> sorted;
    };
    // The last two cases hold the same three names, none equal to another, so the locale alone
    // accounts for the different order.
    const Case cases[] = {
        {QLocale(QLocale::French, QLocale::France),
         {"Zeta", "Écran", "ecran 2", "Alpha"},
         {"Alpha", "Écran", "ecran 2", "Zeta"}},
        // Letter case aside, the accent still counts: the plain letter first.
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"Zeta", "écran", "Ecran", "Émile"},
         {"Ecran", "écran", "Émile", "Zeta"}},
        {QLocale(QLocale::English, QLocale::UnitedStates),
         {"Camera 10", "camera 2", "Camera 1", "USB Video", "CAMERA 2"},
         {"Camera 1", "camera 2", "CAMERA 2", "Camera 10", "USB Video"}},
        // Swedish puts Ö after Z, where English puts it with the O's.
        {QLocale(QLocale::Swedish, QLocale::Sweden),
         {"Öga", "Zeta", "Oslo"},
         {"Oslo", "Zeta", "Öga"}},
        {QLocale(QLocale::English, QLocale::UnitedKingdom),
         {"Oslo", "Zeta", "Öga"},
         {"Öga", "Oslo", "Zeta"}},
    };
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        QLocale::setDefault(c.locale);
        // The round before left the dialog visible, and show() would then do nothing.
        dialog_.hide();
        Show(c.devices);
        EXPECT_EQ(Entries(), c.sorted);
    }
    // The default locale belongs to the whole process and would leak into later tests. The loop
    // uses EXPECT, which does not return early, so a mismatch still gets here.
    QLocale::setDefault(before);
}

}  // namespace
}  // namespace apptest

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The snapshot buttons and the snapshot pane's height, on the in-memory graph and a recording
// save dialog.
#include <QPushButton>
#include <functional>

#include "app/Form1.h"
#include "platform/qt/WindowHandles.h"
#include "tests/app/HalfAndHalfFrame.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/doubles/FakeGraph.h"
#include "tests/doubles/FakeSaveDialog.h"

namespace apptest {
namespace {

using Icon = toolkit::MessageIcon;

// Clicks the two snapshot buttons of a complete main window, with a fixed two-coloured frame as
// the camera's picture and a script that answers in place of the save dialog. A test starts the
// window, sets the answer, clicks, and then looks at the pane, the messages, the graph's log and
// the files. The answer has to be set before the click, which returns after the whole command has
// run. Messages and the dialog appear in the middle of it, so callbacks record the state at that
// moment through CommandState.
class SnapshotCommands : public ::testing::Test {
protected:
    void SetUp() override {
        f.graph->frame = fakes::MakePackedDib32(kFrameWidth, kFrameHeight, HalfAndHalf);
        fakes::InstallFakeSaveDialog(dialog);
        f.toolkit->onMessage = [this](const fakes::ShownMessage&) {
            duringMessage = CommandState();
        };
    }

    // The remembered index 0 makes the window start "Cam A" while it loads, so no menu click is
    // needed.
    void StartWithCameraRunning() {
        f.Start(std::string("#FALSE#\r\n0\r\n\"Cam A\"\r\n\"Cam B\"\r\n"));
    }

    // A state in which the buttons are enabled but no graph exists: camera 1 fails, and so
    // does the restart of camera 0.
    void StartWithoutGraphButButtonsEnabled() {
        StartWithCameraRunning();
        // Emptied only now, with camera 0 already running, so that both the switch to camera 1 and
        // the return to camera 0 fail.
        f.Connect({});
        f.ClickCamera(1);
        // The failed switch has shown messages of its own; without them the tests can count just
        // those of the button.
        f.toolkit->messages.clear();
        // A failed ASSERT leaves this helper only, and the calling test carries on after it.
        ASSERT_TRUE(f.form->cmdSnap->isEnabled());
        ASSERT_FALSE(f.form->dspPreview->HasGraph());
    }

    // The pointer and the buttons: "wait" when the hourglass shows, then the enabled buttons.
    std::string CommandState() const {
        // Both conditions are needed for "wait": the form has a cursor of its own, and that cursor
        // is the hourglass.
        std::string state =
            f.form->testAttribute(Qt::WA_SetCursor) && f.form->cursor().shape() == Qt::WaitCursor
                ? "wait"
                : "arrow";
        if (f.form->cmdSnap->isEnabled()) state += " snap";
        if (f.form->cmdSnapSave->isEnabled()) state += " snap+save";
        return state;
    }

    std::uint32_t PaneColourAt(int x, int y) const {
        // Drops the alpha byte that QImage::pixel returns on top, so the value compares with a
        // plain RGB colour.
        return f.form->picSnapshot->Canvas().pixel(x, y) & 0xFFFFFF;
    }

    std::string Path(const char* name) const { return (f.directory.Path() / name).string(); }

    MainWindowFixture f;
    std::shared_ptr<fakes::SaveDialogScript> dialog = std::make_shared<fakes::SaveDialogScript>();
    std::string duringMessage;
};

TEST_F(SnapshotCommands, SnapStretchesTheFrameOverThePane) {
    StartWithCameraRunning();
    f.form->cmdSnap->click();
    const QImage& canvas = f.form->picSnapshot->Canvas();
    ASSERT_EQ(canvas.size(), f.form->picSnapshot->contentsRect().size());
    // The pane is 322 by 242 pixels with a frame of one pixel on each side, which leaves 320 by
    // 240.
    EXPECT_EQ(canvas.size(), QSize(320, 240));
    EXPECT_EQ(PaneColourAt(5, 5), kRed);
    // Five pixels in from the far corner: 319 - 5 and 239 - 5. Together with the red near the
    // first corner this shows that the picture reaches across the whole pane and is not turned
    // round.
    EXPECT_EQ(PaneColourAt(314, 234), kBlue);
    EXPECT_EQ(CommandState(), "arrow snap snap+save");
    EXPECT_TRUE(f.toolkit->messages.empty());
    EXPECT_EQ(f.form->dspPreview->State(), QuartzTypeLib::State_Running) << "the preview runs on";
}

TEST_F(SnapshotCommands, SnapWithoutAGraphSaysSoAndKeepsThePane) {
    StartWithoutGraphButButtonsEnabled();
    // A blank pane would look the same after being cleared, so something is drawn into it first.
    f.DrawIntoPane();
    const QImage before = f.form->picSnapshot->Canvas();
    f.form->cmdSnap->click();
    ASSERT_EQ(f.toolkit->messages.size(), 1u);
    EXPECT_EQ(f.toolkit->messages[0].text, "Snap failed.\r\n\r\nError 200");
    EXPECT_EQ(f.toolkit->messages[0].icon, Icon::None);
    EXPECT_EQ(duringMessage, "wait") << "the message shows while the command still runs";
    EXPECT_EQ(CommandState(), "arrow snap snap+save");
    EXPECT_EQ(f.form->picSnapshot->Canvas(), before);
}

TEST_F(SnapshotCommands, CancelledSaveDialogChangesNothing) {
    StartWithCameraRunning();
    f.DrawIntoPane();
    const QImage before = f.form->picSnapshot->Canvas();
    // Zero is the answer of a cancelled dialog.
    dialog->result = 0;
    std::string duringDialog;
    dialog->onShow = [&](dialogs::OPENFILENAMEA&) { duringDialog = CommandState(); };
    const std::size_t logBefore = f.graph->log.size();

    f.form->cmdSnapSave->click();
    // The hourglass is not up while the user chooses a name; the other tests see "wait" in the
    // messages that come after the dialog.
    EXPECT_EQ(duringDialog, "arrow snap snap+save");
    EXPECT_EQ(CommandState(), "arrow snap snap+save");
    EXPECT_EQ(f.form->picSnapshot->Canvas(), before);
    EXPECT_EQ(f.graph->log.size(), logBefore) << "no frame is taken";
    EXPECT_EQ(f.form->SaveFileTitle(), "capture");
    EXPECT_EQ(f.form->SaveFolder(), "/nonexistent/Pictures");
    EXPECT_TRUE(f.toolkit->messages.empty());

    ASSERT_EQ(dialog->calls.size(), 1u);
    const fakes::SeenSaveDialog& seen = dialog->calls[0];
    EXPECT_EQ(seen.owner, toolkit::HandleOf(f.form.get()));
    EXPECT_EQ(seen.title, "Save capture to disk");
    EXPECT_EQ(seen.defaultExt, ".jpg");
    // The text has zero bytes inside, so its length is given: 24 characters and a zero, 5 and a
    // zero, and the closing zero make 32.
    EXPECT_EQ(seen.filter, std::string("JPEG Photographs (*.jpg)\0*.jpg\0\0", 32));
    EXPECT_EQ(seen.flags, 2639874u);
    EXPECT_EQ(seen.initialDir, "/nonexistent/Pictures") << "the user's Pictures folder";
    ASSERT_TRUE(seen.file);
    // Comparing 8 characters takes in the zero after the 7 letters, so the offered name is exactly
    // "capture", without an extension.
    EXPECT_EQ(seen.file->substr(0, 8), std::string("capture\0", 8));
}

TEST_F(SnapshotCommands, ConfirmedSaveWritesTheFrameAndOffersTheNextFreeNameInItsFolder) {
    StartWithCameraRunning();
    dialog->chosenPath = Path("shot.jpg");
    dialog->chosenTitle = "shot.jpg";
    f.form->cmdSnapSave->click();

    EXPECT_TRUE(f.toolkit->messages.empty());
    EXPECT_EQ(PaneColourAt(5, 5), kRed);
    EXPECT_EQ(CommandState(), "arrow snap snap+save");
    const std::string jpeg = ReadBytes(Path("shot.jpg"));
    ASSERT_GT(jpeg.size(), 4u);
    // A JPEG file starts with the bytes FF D8.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
    // The sixth character is the zero that ends the name, so a longer name beginning with "Cam A"
    // would not match.
    EXPECT_NE(jpeg.find(std::string("Cam A\0", 6)), std::string::npos)
        << "the file's EXIF names the camera that took it";
    EXPECT_EQ(f.form->SaveFileTitle(), "shot.jpg");
    EXPECT_EQ(f.form->SaveFolder(), f.directory.Path().string()) << "the folder of the file chosen";

    // shot.jpg is taken now: the next dialog opens in its folder and offers shot2.jpg.
    dialog->result = 0;
    f.form->cmdSnapSave->click();
    ASSERT_EQ(dialog->calls.size(), 2u);
    EXPECT_EQ(dialog->calls[1].file->substr(0, 10), std::string("shot2.jpg\0", 10));
    EXPECT_EQ(dialog->calls[1].initialDir, f.directory.Path().string());
}

// Three Snap+Saves that accept what the dialog offers give three files, none replaced.
TEST_F(SnapshotCommands, AcceptingTheOfferedNamesSavesASeries) {
    // Set before the window is created, since the save folder starts out as the user's Pictures
    // folder.
    f.toolkit->picturesFolder = f.directory.Path().string();
    StartWithCameraRunning();
    dialog->onShow = [this](dialogs::OPENFILENAMEA& record) {
        // The user presses Enter: the dialog adds the default extension to a bare name.
        std::string offered = record.lpstrFile;
        // The first offer is the bare "capture", which becomes capture.jpg. The later offers come
        // from the title kept from the previous save and carry the extension already, so they are
        // taken as they are: capture2.jpg, then capture3.jpg.
        if (offered.find('.') == std::string::npos) offered += ".jpg";
        dialog->chosenPath = Path(offered.c_str());
        dialog->chosenTitle = offered;
    };
    for (int i = 0; i < 3; ++i) f.form->cmdSnapSave->click();

    ASSERT_EQ(dialog->calls.size(), 3u);
    EXPECT_EQ(dialog->calls[0].file->substr(0, 8), std::string("capture\0", 8));
    EXPECT_EQ(dialog->calls[1].file->substr(0, 13), std::string("capture2.jpg\0", 13));
    EXPECT_EQ(dialog->calls[2].file->substr(0, 13), std::string("capture3.jpg\0", 13));
    for (const char* name : {"capture.jpg", "capture2.jpg", "capture3.jpg"})
        EXPECT_EQ(ReadBytes(Path(name)).substr(0, 2), "\xFF\xD8") << name;
    EXPECT_TRUE(f.toolkit->messages.empty());
}

TEST_F(SnapshotCommands, SaveWhoseSnapshotFailsWritesNoFile) {
    StartWithCameraRunning();
    // The graph still exists and merely has no picture to give, hence error 600 below and not the
    // 200 of a missing graph.
    f.graph->frame.clear();  // the camera has delivered no frame yet
    dialog->chosenPath = Path("shot.jpg");
    dialog->chosenTitle = "shot.jpg";
    f.form->cmdSnapSave->click();
    ASSERT_EQ(f.toolkit->messages.size(), 1u);
    EXPECT_EQ(f.toolkit->messages[0].text, "Snap+Save failed.\r\n\r\nError 600");
    EXPECT_EQ(duringMessage, "wait");
    EXPECT_EQ(ReadBytes(Path("shot.jpg")), "<missing>");
    // The dialog is answered before the frame is taken, so its title has been stored by the time
    // the snapshot fails.
    EXPECT_EQ(f.form->SaveFileTitle(), "shot.jpg") << "the dialog's answer is kept";
    EXPECT_EQ(CommandState(), "arrow snap snap+save");
}

// With no camera running once the dialog has closed, Snap+Save says so as Snap does: "Error
// 200", no file, and the buttons as the window's state has them afterwards: usable again after
// a switch in which both cameras failed, disabled after a camera that failed meanwhile.
TEST_F(SnapshotCommands, NoCameraAfterTheDialogSaysSnapSaveFailed) {
    // Start and the dialog's behaviour vary; the click and the checks after it are the same for
    // both rows.
    struct Case {
        const char* what;
        std::function<void()> start;
        bool failsDuringDialog;
        // Each message shown, its first line and the pointer and buttons while it shows.
        std::vector<std::string> messages;
        const char* after;  // CommandState() afterwards
    };
    const Case cases[] = {
        {"no camera ran, the buttons enabled",
         [this] { StartWithoutGraphButButtonsEnabled(); },
         false,
         {"Snap+Save failed. (wait)"},
         "arrow snap snap+save"},
        {"the camera is unplugged while the dialog is open",
         [this] { StartWithCameraRunning(); },
         true,
         {"Selected camera failed, may not be connected: (arrow)", "Snap+Save failed. (wait)"},
         "arrow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first row leaves the graph without cameras, so they are connected again before each
        // start.
        f.Connect({"Cam A", "Cam B"});
        c.start();
        f.toolkit->messages.clear();
        std::vector<std::string> shown;
        // Replaces the handler from SetUp, which keeps only the latest state; here the second row
        // needs two messages in their order.
        f.toolkit->onMessage = [&](const fakes::ShownMessage& message) {
            // Cuts the text at its first line end: "Snap+Save failed.", an empty line and "Error
            // 200" become "Snap+Save failed. (wait)".
            shown.push_back(message.text.substr(0, message.text.find("\r\n")) + " (" +
                            CommandState() + ")");
        };
        dialog->chosenPath = Path("shot.jpg");
        dialog->chosenTitle = "shot.jpg";
        dialog->onShow = [&c](dialogs::OPENFILENAMEA&) {
            if (!c.failsDuringDialog) return;
            // The failure arrives through the dialog's own event loop.
            ASSERT_TRUE(fakes::PostGraphError("device unplugged"));
            // Delivers the posted error before the dialog returns. The camera's message therefore
            // comes first and with the arrow, and the failure of the save follows under the
            // hourglass.
            QCoreApplication::processEvents();
        };
        const std::size_t logBefore = f.graph->log.size();
        f.form->cmdSnapSave->click();

        EXPECT_EQ(shown, c.messages);
        // Calling back() on an empty list is undefined; if no message came, the comparison above
        // has already failed.
        if (!f.toolkit->messages.empty()) {
            EXPECT_EQ(f.toolkit->messages.back().text, "Snap+Save failed.\r\n\r\nError 200");
            EXPECT_EQ(f.toolkit->messages.back().icon, Icon::None);
        }
        // Only entries added by this click are looked at. rfind with position 0 returns 0 exactly
        // when the entry begins with that word.
        for (std::size_t i = logBefore; i < f.graph->log.size(); ++i)
            EXPECT_NE(f.graph->log[i].rfind("GetCurrentImage", 0), 0u) << "no frame is taken";
        EXPECT_EQ(ReadBytes(Path("shot.jpg")), "<missing>");
        EXPECT_EQ(CommandState(), c.after);
        EXPECT_EQ(f.form->SaveFileTitle(), "shot.jpg") << "the dialog's answer is kept";
        // Start builds the new window before it lets go of the old one, so without this two
        // windows would exist for a moment in the next round.
        f.form.reset();
    }
}

// A folder that is gone, or a file the user made read-only (which is left as it was).
TEST_F(SnapshotCommands, AJpegThatCannotBeWrittenIsReported) {
    StartWithCameraRunning();
    WriteBytes(Path("read-only.jpg"), "kept");
    std::filesystem::permissions(Path("read-only.jpg"), std::filesystem::perms::owner_read);
    // The folder "gone" is not created anywhere in the test. In both rounds the frame reaches the
    // pane before the write fails, so the pane is red and just one message appears.
    for (const char* name : {"gone/shot.jpg", "read-only.jpg"}) {
        SCOPED_TRACE(name);
        f.toolkit->messages.clear();
        dialog->chosenPath = Path(name);
        dialog->chosenTitle = "shot.jpg";
        f.form->cmdSnapSave->click();
        ASSERT_EQ(f.toolkit->messages.size(), 1u);
        EXPECT_EQ(f.toolkit->messages[0].text,
                  "Snap+Save could not write the file:\r\n\r\n" + Path(name));
        EXPECT_EQ(f.toolkit->messages[0].icon, Icon::None);
        EXPECT_EQ(PaneColourAt(5, 5), kRed) << "the pane still shows the frame";
        EXPECT_EQ(CommandState(), "arrow snap snap+save");
    }
    EXPECT_EQ(ReadBytes(Path("read-only.jpg")), "kept");
}

// Height is 4800 * height / width + 30 twips, at 15 twips to the pixel. For 1280x720 that is 2700
// + 30 = 2730, or 182 pixels. For 352x288 it is 3927.27 + 30 = 3957.27, which is 263.8 pixels and
// rounds to 264.
TEST_F(SnapshotCommands, ThePaneTakesTheCamerasProportions) {
    struct Case {
        std::int32_t width, height;
        float twips;
        int pixels;
    };
    // Inner width 4800 twips, frame 2 pixels = 30 twips.
    for (const Case& c :
         {Case{640, 480, 3630, 242}, Case{1280, 720, 2730, 182}, Case{352, 288, 3957.2727f, 264}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A window of its own for each size, because the video size has to be in the graph before
        // the camera starts; f is not started in this test.
        MainWindowFixture window;
        window.graph->videoWidth = c.width;
        window.graph->videoHeight = c.height;
        window.Start(std::string("#FALSE#\r\n0\r\n\"Cam A\"\r\n"));
        EXPECT_FLOAT_EQ(window.form->picSnapshot->HeightTwips(), c.twips);
        EXPECT_EQ(window.form->picSnapshot->height(), c.pixels);
        EXPECT_EQ(window.form->picSnapshot->width(), 322) << "left, top and width stay";
        EXPECT_EQ(window.form->picSnapshot->pos(), QPoint(338, 24));
    }
}

}  // namespace
}  // namespace apptest

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The snapshot leaving the window: Ctrl+C and the pane's context menu put it on the clipboard,
// Save As... writes it again, a drag carries it as a JPEG file of quality 70. On the in-memory
// graph, Qt's offscreen platform (whose clipboard lives in the process) and a recording save
// dialog.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "app/Form1.h"
#include "app/SnapshotTransfer.h"
#include "export/GPP2J.h"
#include "tests/app/HalfAndHalfFrame.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/doubles/FakeGraph.h"
#include "tests/doubles/FakeSaveDialog.h"

namespace apptest {
namespace {

class SnapshotTransfer : public ::testing::Test {
protected:
    void SetUp() override {
        f.graph->frame = fakes::MakePackedDib32(kFrameWidth, kFrameHeight, HalfAndHalf);
        fakes::InstallFakeSaveDialog(dialog);
        f.Start(std::string("#FALSE#\r\n0\r\n\"Cam A\"\r\n"));
        // Something else is on the clipboard before, so that "left as it was" is seen.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    // As the user presses it: to the active window, through its shortcuts.
    void PressCtrlC() {
        f.form->show();
        f.form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.form.get()));
        QTest::keyClick(f.form.get(), Qt::Key_C, Qt::ControlModifier);
    }

    // The image holds the full-size pattern.
    static void ExpectPattern(const QImage& image) {
        ASSERT_EQ(image.size(), QSize(kFrameWidth, kFrameHeight));
        for (QPoint at : {QPoint(0, 0), QPoint(31, 47), QPoint(5, 20)})
            EXPECT_EQ(image.pixel(at) & 0xFFFFFF, kRed) << at.x() << "," << at.y();
        for (QPoint at : {QPoint(32, 0), QPoint(63, 47), QPoint(50, 20)})
            EXPECT_EQ(image.pixel(at) & 0xFFFFFF, kBlue) << at.x() << "," << at.y();
    }

    std::string Path(const char* name) const { return (f.directory.Path() / name).string(); }

    MainWindowFixture f;
    std::shared_ptr<fakes::SaveDialogScript> dialog = std::make_shared<fakes::SaveDialogScript>();
};

TEST_F(SnapshotTransfer, CtrlCPutsTheFullSizeSnapshotOnTheClipboardAsAnImage) {
    PressCtrlC();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before") << "no snapshot, nothing copied";

    f.form->cmdSnap->click();
    PressCtrlC();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    ExpectPattern(QGuiApplication::clipboard()->image());
    EXPECT_TRUE(f.toolkit->messages.empty());

    // Stopping the camera clears the pane, and with it what Ctrl+C would copy.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.Click(app::MenuItem::Stop);
    PressCtrlC();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
}

TEST_F(SnapshotTransfer, ThePaneMenusCopyAndSaveAsUseTheSnapshotTaken) {
    emit f.form->picSnapshot->CopyRequested();
    emit f.form->picSnapshot->SaveAsRequested();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
    EXPECT_TRUE(dialog->calls.empty()) << "no snapshot: no save dialog";

    f.form->cmdSnap->click();
    // The camera moves on; Save As... writes the snapshot shown, not a new frame.
    f.graph->frame = fakes::MakePackedDib32(kFrameWidth, kFrameHeight,
                                            [](std::int32_t, std::int32_t) { return 0x00FF00u; });
    emit f.form->picSnapshot->CopyRequested();
    ExpectPattern(QGuiApplication::clipboard()->image());

    dialog->chosenPath = Path("again.jpg");
    dialog->chosenTitle = "again.jpg";
    emit f.form->picSnapshot->SaveAsRequested();
    ASSERT_EQ(dialog->calls.size(), 1u);
    QImage saved(QString::fromStdString(Path("again.jpg")));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(kFrameWidth, kFrameHeight));
    EXPECT_EQ(qRed(saved.pixel(5, 20)) > 200 && qBlue(saved.pixel(5, 20)) < 60, true);
    EXPECT_EQ(qBlue(saved.pixel(50, 20)) > 200 && qRed(saved.pixel(50, 20)) < 60, true);
    EXPECT_EQ(f.form->SaveFileTitle(), "again.jpg") << "the next dialog offers after this one";
    EXPECT_TRUE(f.toolkit->messages.empty());

    // A file that cannot be written is said, and nothing else changes.
    dialog->chosenPath = Path("no-such-folder/x.jpg");
    dialog->chosenTitle = "x.jpg";
    emit f.form->picSnapshot->SaveAsRequested();
    ASSERT_EQ(f.toolkit->messages.size(), 1u);
    EXPECT_EQ(f.toolkit->messages[0].text,
              "Snap+Save could not write the file:\r\n\r\n" + Path("no-such-folder/x.jpg"));
}

// A drag carries the file Snap+Save would write: the same writer at quality 70, so the bytes are
// those of a Snap+Save of the same picture.
TEST_F(SnapshotTransfer, ADragCarriesTheSnapshotAsTheJpegSnapSaveWrites) {
    f.form->cmdSnap->click();
    const auto picture = f.form->picSnapshot->SourcePicture();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(GPP2J::SharedWriter().JpegSaveFromPicture(picture, 70, Path("reference.jpg")));

    std::unique_ptr<QMimeData> data = app::SnapshotDragData(picture, Path("dragged.jpg"));
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->urls().size(), 1);
    EXPECT_EQ(data->urls()[0], QUrl::fromLocalFile(QString::fromStdString(Path("dragged.jpg"))));
    const std::string reference = ReadBytes(Path("reference.jpg"));
    EXPECT_EQ(ReadBytes(Path("dragged.jpg")), reference);
    EXPECT_EQ(data->data(QStringLiteral("image/jpeg")).toStdString(), reference);

    EXPECT_EQ(app::SnapshotDragData(picture, Path("no-such-folder/x.jpg")), nullptr);
}

}  // namespace
}  // namespace apptest

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <fstream>
#include <functional>

#include "platform/qt/QtSaveFileDialog.h"
#include "tests/doubles/TempFolder.h"

namespace {

// The record as the save command fills it, with buffers of its own.
struct Record {
    // The record points into this object's own file, title and initialDir, so a Record must stay
    // where it was built: a copy's record would still point at the first one's buffers. The file
    // buffer needs at least 8 bytes, for "capture" and its terminating zero.
    explicit Record(const std::string& folder, std::uint32_t fileBuffer = 256)
        : file(fileBuffer + 1, '\0') {
        std::memcpy(file.data(), "capture", 7);
        record.lStructSize = 76;
        // Pairs of description and pattern, each ended by a zero. The literal's own closing zero
        // adds the empty string that ends the list. The filter index counts from 1, so 2 is the
        // JPEG pair.
        record.lpstrFilter = "All files (*.*)\0*.*\0JPEG Photographs (*.jpg)\0*.jpg;*.jpeg\0";
        record.nFilterIndex = 2;
        record.lpstrFile = file.data();
        record.nMaxFile = fileBuffer;
        record.lpstrFileTitle = title;
        record.nMaxFileTitle = sizeof title;
        // Copied first, since the pointer taken from it on the next line has to stay valid as long
        // as the record.
        initialDir = folder;
        record.lpstrInitialDir = initialDir.c_str();
        record.lpstrTitle = "Save capture to disk";
        record.Flags = dialogs::OFN_OVERWRITEPROMPT | dialogs::OFN_PATHMUSTEXIST;
        record.lpstrDefExt = ".jpg";
    }
    std::string file;
    char title[256] = {};
    std::string initialDir;
    dialogs::OPENFILENAMEA record;
};

// Presses Save (QDialog's accept, which the file dialog overrides).
void Accept(QDialog& dialog) {
    // QFileDialog declares accept protected, while QDialog has it public. Calling through the base
    // reference is therefore allowed, and the virtual call still runs the file dialog's version.
    dialog.accept();
}

// Runs `act` on the dialog once it is open and modal.
std::int32_t RunWith(dialogs::OPENFILENAMEA& record, std::function<void(QFileDialog&)> act) {
    // Queued before the dialog opens because the call below blocks until it closes; the timer
    // fires inside the dialog's own event loop. The action has to close the dialog, or that call
    // does not return.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
    return qtplatform::RunQtSaveFileDialog(record);
}

// Answers the message box that `trigger` opens, and tells what it said.
QString AnswerMessageBox(const std::function<void()>& trigger, QMessageBox::StandardButton button) {
    QString said;
    // The same arrangement one level down: the trigger blocks while the box is open, so the answer
    // is queued first. If no box opens, the returned text stays empty.
    QTimer::singleShot(0, [&said, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        said = box->text();
        // A box without the wanted button is dismissed, so it cannot hold up the test.
        box->button(button) ? box->button(button)->click() : box->reject();
    });
    trigger();
    return said;
}

TEST(QtSaveFileDialog, OffersWhatTheRecordAsksAndReturnsTheChoice) {
    fakes::TempFolder folder;
    Record r(folder.Path().string());
    QWidget owner;
    std::int32_t result = RunWith(r.record, [&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Save capture to disk");
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        // Qt reads the patterns from the last parentheses of a filter, so they are appended in a
        // pair of their own, with spaces in place of semicolons, even where the description
        // already shows some.
        EXPECT_EQ(dialog.nameFilters(), (QStringList{"All files (*.*) (*.*)",
                                                     "JPEG Photographs (*.jpg) (*.jpg *.jpeg)"}));
        EXPECT_TRUE(dialog.selectedNameFilter().startsWith("JPEG Photographs (*.jpg)"));
        dialog.selectNameFilter(dialog.nameFilters().first());  // the user picks another
        EXPECT_EQ(dialog.directory().absolutePath(),
                  QString::fromStdString(folder.Path().string()));
        EXPECT_EQ(dialog.defaultSuffix(), "jpg");
        EXPECT_FALSE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        // Given without an extension, so that the default one has to be added.
        dialog.selectFile("shot");
        Accept(dialog);
    });
    EXPECT_EQ(result, 1);
    const std::string chosen = folder.File("shot.jpg");
    EXPECT_STREQ(r.record.lpstrFile, chosen.c_str()) << "the default extension was added";
    EXPECT_STREQ(r.record.lpstrFileTitle, "shot.jpg");
    // Both offsets count from the start of the full path: "shot.jpg" is its last 8 characters, and
    // "jpg", after the dot, its last 3.
    EXPECT_EQ(r.record.nFileOffset, chosen.size() - 8);
    EXPECT_EQ(r.record.nFileExtension, chosen.size() - 3);
    EXPECT_EQ(r.record.nFilterIndex, 1u);
}

TEST(QtSaveFileDialog, CancelAndAPathLongerThanTheBufferChooseNothing) {
    fakes::TempFolder folder;
    Record cancelled(folder.Path().string());
    // Cancelling returns 0 and leaves the suggested name in the buffer as it was.
    EXPECT_EQ(RunWith(cancelled.record, [](QFileDialog& dialog) { dialog.reject(); }), 0);
    EXPECT_STREQ(cancelled.record.lpstrFile, "capture");

    // Eight bytes hold "capture" and its zero, but not the full path that accepting yields, so the
    // result is 0 as for a cancel.
    Record small(folder.Path().string(), 8);
    EXPECT_EQ(RunWith(small.record, [](QFileDialog& dialog) { Accept(dialog); }), 0);
}

TEST(QtSaveFileDialog, AFolderThatDoesNotExistIsRefusedInsideTheDialogWhenAsked) {
    fakes::TempFolder folder;
    const QString nowhere = QString::fromStdString(folder.File("missing/shot.jpg"));
    Record strict(folder.Path().string());
    QString said;
    EXPECT_EQ(RunWith(strict.record,
                      [&](QFileDialog& dialog) {
                          dialog.selectFile(nowhere);
                          // Accept returns once the box is answered, with the file dialog still
                          // open; it is then rejected by hand to let the outer call end with 0.
                          said = AnswerMessageBox([&] { Accept(dialog); }, QMessageBox::Ok);
                          EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
                          dialog.reject();
                      }),
              0);
    EXPECT_TRUE(said.contains("does not exist")) << said.toStdString();

    Record lenient(folder.Path().string());
    // Without OFN_PATHMUSTEXIST the same path is accepted and returned as it stands, though its
    // folder is missing.
    lenient.record.Flags = 0;
    EXPECT_EQ(RunWith(lenient.record,
                      [&](QFileDialog& dialog) {
                          dialog.selectFile(nowhere);
                          Accept(dialog);
                      }),
              1);
    EXPECT_EQ(QString::fromUtf8(lenient.record.lpstrFile), nowhere);
}

TEST(QtSaveFileDialog, AnExistingFileIsOverwrittenOnlyAfterAskingWhenAsked) {
    fakes::TempFolder folder;
    // The file has to be there before Save is pressed, or there would be nothing to ask about.
    std::ofstream(folder.File("old.jpg")) << "old";
    Record r(folder.Path().string());
    QString said;
    EXPECT_EQ(RunWith(r.record,
                      [&](QFileDialog& dialog) {
                          dialog.selectFile("old.jpg");
                          said = AnswerMessageBox([&] { Accept(dialog); }, QMessageBox::Yes);
                      }),
              1);
    EXPECT_FALSE(said.isEmpty()) << "the dialog asked";
    EXPECT_EQ(std::string(r.record.lpstrFile), folder.File("old.jpg"));

    Record quiet(folder.Path().string());
    // Clearing the flags also drops OFN_OVERWRITEPROMPT. Save is then pressed with no answer
    // queued, as no question is expected.
    quiet.record.Flags = 0;
    EXPECT_EQ(RunWith(quiet.record,
                      [&](QFileDialog& dialog) {
                          EXPECT_TRUE(dialog.testOption(QFileDialog::DontConfirmOverwrite));
                          dialog.selectFile("old.jpg");
                          Accept(dialog);
                      }),
              1);
}

}  // namespace

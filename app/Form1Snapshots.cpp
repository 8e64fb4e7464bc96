// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The snapshot buttons and the snapshot pane's height.
#include <QPointer>
#include <chrono>
#include <filesystem>

#include "app/Form1.h"
#include "app/FreeName.h"
#include "app/Messages.h"
#include "app/SnapshotPane.h"
#include "app/SnapshotTransfer.h"
#include "export/CdlSave.h"
#include "export/GPP2J.h"
#include "platform/dialogs/CommDlg.h"
#include "platform/qt/WindowHandles.h"
#include "platform/toolkit/Logging.h"
#include "preview/DSPreview.h"

namespace {

constexpr const char* kDefaultExt = ".jpg";
constexpr std::int32_t kSaveDialogFlags = dialogs::OFN_OVERWRITEPROMPT |
                                          dialogs::OFN_PATHMUSTEXIST | dialogs::OFN_SHAREAWARE |
                                          dialogs::OFN_EXPLORER | dialogs::OFN_LONGNAMES;
static_assert(kSaveDialogFlags == 2639874);
constexpr logging::Logger kCommandLog{logging::Area::Ui, "command"};
// The toolkit's number for a picture it cannot draw.
constexpr std::int32_t kInvalidPicture = 481;

}  // namespace

void Form1::DrawSnapshot(const std::shared_ptr<ole::IPictureDisp>& picture) {
    if (!picSnapshot->DrawPicture(*picture))
        throw toolkit::PlatformError(kInvalidPicture, "Stillframe", "Invalid picture");
    picSnapshot->SetSourcePicture(picture);
}

void Form1::WhileSnapping(const std::function<void()>& takeSnapshot) {
    // The button pressed from the keyboard gets the focus back once it is usable again, so
    // that Space takes the next snapshot.
    const QPointer<QWidget> focused = focusWidget();
    setCursor(Qt::WaitCursor);
    cameras_.SetSnapping(true);
    takeSnapshot();
    cameras_.SetSnapping(false);
    unsetCursor();
    if (focused && focused->isEnabled()) focused->setFocus();
}

void Form1::cmdSnap_Click() {
    WhileSnapping([this] {
        if (auto picture = dspPreview->Snap())
            DrawSnapshot(picture);
        else
            ShowMessage(app::messages::SnapFailed(dspPreview->Error), false);
    });
}

std::string Form1::AskSaveTarget() {
    CdlSave dialog;
    dialog.DefaultExt = kDefaultExt;
    dialog.DialogTitle = tr("Save capture to disk").toStdString();
    // A name already used in that folder is counted up, so a series of snapshots is saved
    // by pressing Enter, without replacing the last one.
    dialog.FileTitle = app::OfferedFileTitle(saveFolder_, saveFileTitle_, kDefaultExt);
    dialog.Filter = tr("JPEG Photographs (*.jpg)|*.jpg").toStdString();
    dialog.Flags = kSaveDialogFlags;
    dialog.InitDir = saveFolder_;
    if (dialog.ShowSave(toolkit::HandleOf(this))) return {};
    saveFileTitle_ = dialog.FileTitle;
    // The next dialog opens where this file went (the dialog reports back the folder it
    // was given, not the one the user moved to).
    const std::string folder = std::filesystem::path(dialog.FileName).parent_path().string();
    if (!folder.empty()) saveFolder_ = folder;
    return dialog.FileName;
}

void Form1::cmdSnapSave_Click() {
    const std::string target = AskSaveTarget();
    if (target.empty()) return;
    // The frame taken is the one current now that the dialog has closed. With no camera
    // running then (it failed while the dialog was open, or no camera ran) there is none, and
    // the user is told that nothing was saved, as Snap tells it.
    WhileSnapping([&] {
        const std::string failure = SnapAndSave(target);
        if (!failure.empty()) ShowMessage(failure, false);
    });
}

app::BusSnapshot Form1::SnapForCommand(const QString& file) {
    // A command that arrives while a snapshot is being taken (its wait lets events through)
    // does not start a second one over it.
    if (cameras_.Snapping()) {
        return {false, tr("The Stillframe window is taking a snapshot; try again.")};
    }
    if (!dspPreview->HasGraph()) {
        return {false, tr("No camera is running in the Stillframe window.")};
    }
    const std::string target =
        file.isEmpty() ? (std::filesystem::path(saveFolder_) /
                          app::OfferedFileTitle(saveFolder_, saveFileTitle_, kDefaultExt))
                             .string()
                       : file.toStdString();
    std::string failure;
    const auto began = std::chrono::steady_clock::now();
    WhileSnapping([&] { failure = SnapAndSave(target); });
    if (failure.empty()) {
        // The window's own share of a command's time, for whoever measures the command.
        kCommandLog.Debug(
            "snapshot for a command written to %s in %.2f ms", target.c_str(),
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began)
                .count());
        return {true, QString::fromStdString(target)};
    }
    // One line for the terminal that asked.
    return {false,
            QString::fromStdString(failure).replace(QLatin1String("\r\n\r\n"), QLatin1String(" "))};
}

std::string Form1::SnapAndSave(const std::string& target) {
    auto picture = dspPreview->Snap();
    if (!picture) return app::messages::SnapSaveFailed(dspPreview->Error);
    bool written = false;
    // The pane's copy is scaled while the file is encoded.
    if (!picSnapshot->DrawPictureAlongside(*picture, [&] {
            // The file names the camera as the list does; it was taken just now.
            written = GPP2J::SharedWriter().JpegSaveFromPicture(
                picture, app::kSnapshotJpegQuality, target, 0, 0, {cameras_.CurrentCaption()});
        }))
        throw toolkit::PlatformError(kInvalidPicture, "Stillframe", "Invalid picture");
    picSnapshot->SetSourcePicture(picture);
    return written ? std::string() : app::messages::JpegNotWritten(target);
}

void Form1::dspPreview_AspectChanged(double) {
    // The property holds the same ratio as the event's argument.
    const double ratio = dspPreview->AspectRatio();
    const double frame = 2 * toolkit::CurrentToolkit().TwipsPerPixelY();
    picSnapshot->SetHeightTwips(static_cast<float>(ratio * picSnapshot->InnerWidthTwips() + frame));
}

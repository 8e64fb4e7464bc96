// The snapshot buttons and the snapshot pane's height.
#include <QPointer>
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
#include "preview/DSPreview.h"

namespace {

constexpr const char* kDefaultExt = ".jpg";
constexpr std::int32_t kSaveDialogFlags = dialogs::OFN_OVERWRITEPROMPT |
                                          dialogs::OFN_PATHMUSTEXIST | dialogs::OFN_SHAREAWARE |
                                          dialogs::OFN_EXPLORER | dialogs::OFN_LONGNAMES;
static_assert(kSaveDialogFlags == 2639874);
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
    snapping_ = true;
    ShowState();
    takeSnapshot();
    snapping_ = false;
    ShowState();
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
    WhileSnapping([&] { SnapAndSave(target); });
}

void Form1::SnapAndSave(const std::string& target) {
    auto picture = dspPreview->Snap();
    if (!picture) {
        ShowMessage(app::messages::SnapSaveFailed(dspPreview->Error), false);
        return;
    }
    bool written = false;
    // The pane's copy is scaled while the file is encoded.
    if (!picSnapshot->DrawPictureAlongside(*picture, [&] {
            written = GPP2J::SharedWriter().JpegSaveFromPicture(picture, app::kSnapshotJpegQuality,
                                                                target, 0, 0);
        }))
        throw toolkit::PlatformError(kInvalidPicture, "Stillframe", "Invalid picture");
    picSnapshot->SetSourcePicture(picture);
    if (!written) ShowMessage(app::messages::JpegNotWritten(target), false);
}

void Form1::dspPreview_AspectChanged(double) {
    // The property holds the same ratio as the event's argument.
    const double ratio = dspPreview->AspectRatio();
    const double frame = 2 * toolkit::CurrentToolkit().TwipsPerPixelY();
    picSnapshot->SetHeightTwips(static_cast<float>(ratio * picSnapshot->InnerWidthTwips() + frame));
}

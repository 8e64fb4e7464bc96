// The snapshot buttons and the snapshot pane's height.
#include <QPushButton>
#include <filesystem>

#include "app/Form1.h"
#include "app/FreeName.h"
#include "app/Messages.h"
#include "app/SnapshotPane.h"
#include "export/CdlSave.h"
#include "export/GPP2J.h"
#include "platform/dialogs/CommDlg.h"
#include "platform/qt/WindowHandles.h"
#include "preview/DSPreview.h"

namespace {

constexpr std::int32_t kJpegQuality = 70;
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
}

void Form1::cmdSnap_Click() {
    setCursor(Qt::WaitCursor);
    SetSnapButtonsEnabled(false);
    if (auto picture = dspPreview->Snap())
        DrawSnapshot(picture);
    else
        ShowMessage(app::messages::SnapFailed(dspPreview->Error), false);
    SetSnapButtonsEnabled(true);
    unsetCursor();
}

void Form1::cmdSnapSave_Click() {
    std::string target;
    {
        CdlSave dialog;
        dialog.DefaultExt = kDefaultExt;
        dialog.DialogTitle = "Save capture to disk";
        // A name already used in that folder is counted up, so a series of snapshots is saved
        // by pressing Enter, without replacing the last one.
        dialog.FileTitle = app::OfferedFileTitle(SaveFolder, SaveFileTitle, kDefaultExt);
        dialog.Filter = "JPEG Photographs (*.jpg)|*.jpg";
        dialog.Flags = kSaveDialogFlags;
        dialog.InitDir = SaveFolder;
        if (dialog.ShowSave(toolkit::HandleOf(this))) return;
        target = dialog.FileName;
        SaveFileTitle = dialog.FileTitle;
        // The next dialog opens where this file went (the dialog reports back the folder it
        // was given, not the one the user moved to).
        const std::string folder = std::filesystem::path(target).parent_path().string();
        if (!folder.empty()) SaveFolder = folder;
    }

    // The camera failed while the dialog was open (unplugged, say): that has been reported and
    // the buttons were disabled then; with no camera running there is nothing to snap.
    if (!dspPreview->HasGraph()) {
        SetSnapButtonsEnabled(false);
        return;
    }

    setCursor(Qt::WaitCursor);
    SetSnapButtonsEnabled(false);
    // The frame taken is the one current now that the dialog has closed.
    if (auto picture = dspPreview->Snap()) {
        bool written = false;
        // The pane's copy is scaled while the file is encoded.
        if (!picSnapshot->DrawPictureAlongside(*picture, [&] {
                written =
                    GPP2J::SharedWriter().JpegSaveFromPicture(picture, kJpegQuality, target, 0, 0);
            }))
            throw toolkit::PlatformError(kInvalidPicture, "Stillframe", "Invalid picture");
        if (!written) ShowMessage(app::messages::JpegNotWritten(target), false);
    } else {
        ShowMessage(app::messages::SnapSaveFailed(dspPreview->Error), false);
    }
    SetSnapButtonsEnabled(true);
    unsetCursor();
}

void Form1::dspPreview_AspectChanged(double) {
    // The property holds the same ratio as the event's argument.
    const double ratio = dspPreview->AspectRatio();
    const double frame = 2 * toolkit::CurrentToolkit().TwipsPerPixelY();
    picSnapshot->SetHeightTwips(static_cast<float>(ratio * picSnapshot->InnerWidthTwips() + frame));
}

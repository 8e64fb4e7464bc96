// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The main window: the live preview pane, the snapshot pane with its two buttons, and the
// "Cameras" menu through which the user adds, starts, stops, configures and forgets cameras.
// The cameras' state (the list, the running camera, the option, Settings.txt) is a core object
// beside the window, app::WindowCameras; the window shows it and drives it, and gives it the
// preview pane and the user's view through two small interfaces. Lives for the whole run; GUI
// thread only.
//
// The handlers live in four files: Form1.cpp (design, start-up, shut-down, the state shown),
// Form1CameraMenu.cpp (menu commands and the preview's events, handed to the state),
// Form1Snapshots.cpp (the buttons and the snapshot pane's height), Form1SnapshotTransfer.cpp
// (the snapshot copied, saved again or dragged out of its pane).

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/QtCameraMenu.h"
#include "app/WindowBus.h"
#include "app/WindowCameras.h"
#include "platform/helper/Helper.h"
#include "platform/ole/Ole.h"
#include "platform/quartz/QuartzTypeLib.h"

class DSPreview;
class Form2;
namespace serve {
class SharedSession;
}
class QLabel;
class QPushButton;
class QTimer;
class SnapshotPane;

class Form1 : public QMainWindow, private app::CameraPane, private app::CameraFeedback {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up; call once. It shows the window itself before it starts a remembered camera.
    void Load();

    // Index of the running camera's item, -1 when none runs.
    std::int16_t CurrentCamera() const { return cameras_.CurrentCamera(); }
    // What the save dialog offers next: folder and file name.
    const std::string& SaveFolder() const { return saveFolder_; }
    const std::string& SaveFileTitle() const { return saveFileTitle_; }

    app::QtCameraMenu& Menu() { return *menu_; }

    // `stillframe --snap` asked the running window: Snap+Save without the dialog, to `file` (an
    // absolute path) or the next free name in the save folder. Returns the path written, or
    // why nothing was, in one line.
    app::BusSnapshot SnapForCommand(const QString& file);
    // A second start of the program asked for this window: shown, raised and given the focus.
    void BringToFront();
    // `stillframe --serve` asked the running window: share the running camera over HTTP as
    // `request` says (the address, then the password, certificate and key files), or stop
    // sharing (the address "off"). The window's title and its preview's label say that the
    // camera is shared, and where, for as long as it is. Returns the address or why not.
    app::BusServing ServeForCommand(const QStringList& request);
    // The add dialog once it has been shown; nullptr before.
    Form2* AddDialog() const { return form2_; }

private:
    // The menu and the client area are made before the controls (members are constructed in
    // the order they are declared).
    std::unique_ptr<app::QtCameraMenu> menu_;
    QWidget* const client_;

public:
    // The controls by their fixed names; the window makes them and owns them.
    QLabel* const Label1;
    DSPreview* const dspPreview;
    QLabel* const Label2;
    SnapshotPane* const picSnapshot;
    QPushButton* const cmdSnap;
    QPushButton* const cmdSnapSave;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    // Accessible names and descriptions, and the keyboard's order through the controls.
    void DescribeControls();

    void OnMenuItem(app::MenuItem item);
    void mnuCamerasConfigPin_Click();
    void mnuCamerasConfigFilter_Click();
    void mnuCamerasStartChoice_Click(std::int16_t index);
    void mnuCamerasStop_Click();
    void mnuCamerasAddNew_Click();
    void mnuCamerasRemove_Click();
    void dspPreview_ShowPinProps(const std::shared_ptr<QuartzTypeLib::IPinInfo>& CapturePin);
    void dspPreview_GraphError(int code, const QString& reason);

    // app::CameraPane: the preview pane.
    bool StartCamera(const std::string& name) override;
    void StopCamera() override;
    bool HasGraph() override;
    bool Runs() override;
    std::int16_t Error() override;
    const QuartzTypeLib::GraphFailure& Failure() override;
    // app::CameraFeedback. ShowState shows the cameras' state as check marks and usable items
    // and buttons (app::ShowWindowState).
    void ShowState() override;
    void ClearSnapshot() override;
    void ShowMessage(const std::string& text, bool information) override;
    void ShowWindow() override;
    bool DialogOpen() override;
    void LookAgainLater() override;

    void cmdSnap_Click();
    void cmdSnapSave_Click();
    // Runs `takeSnapshot` under the hourglass with the snapshot buttons disabled.
    void WhileSnapping(const std::function<void()>& takeSnapshot);
    // The current frame drawn over the pane and written to `target` as a JPEG; empty when it
    // was written, else the message that says why not.
    std::string SnapAndSave(const std::string& target);
    // The save dialog of Snap+Save; the chosen path, or empty when the user cancelled. The
    // offered folder and name follow the choice.
    std::string AskSaveTarget();
    void dspPreview_AspectChanged(double AspectRatio);
    // Ctrl+C and the snapshot pane's context menu and drag.
    void ConnectSnapshotTransfer();
    void CopySnapshot();
    void SaveSnapshotAs();
    void DragSnapshot();
    void DrawSnapshot(const std::shared_ptr<ole::IPictureDisp>& picture);

    app::WindowCameras cameras_;
    std::string saveFolder_;
    std::string saveFileTitle_;
    Form2* form2_ = nullptr;
    // Looks at the device list again while a returning camera waits for a dialog to close.
    QTimer* replugRetry_ = nullptr;
    // "No camera is running. ..." over the preview pane while no camera runs.
    QLabel* previewNote_ = nullptr;
    // The running camera shared over HTTP (`stillframe --serve`), while it is.
    std::unique_ptr<serve::SharedSession> sharing_;
    void ShowSharing();
};

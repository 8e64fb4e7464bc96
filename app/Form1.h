#pragma once
// The main window: the live preview pane, the snapshot pane with its two buttons, and the
// "Cameras" menu through which the user adds, starts, stops, configures and forgets cameras.
// The camera list, the running camera and the option flag are remembered in Settings.txt in the
// current directory and written after every change. Lives for the whole run; GUI thread only.
//
// The handlers live in three files: Form1.cpp (design, start-up, shut-down, settings),
// Form1CameraMenu.cpp (menu commands and the preview's events), Form1Snapshots.cpp (the buttons
// and the snapshot pane's height).

#include <QMainWindow>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/CameraList.h"
#include "app/QtCameraMenu.h"
#include "app/SettingsFile.h"
#include "platform/helper/Helper.h"
#include "platform/ole/Ole.h"
#include "platform/quartz/QuartzTypeLib.h"

class DSPreview;
class Form2;
class QLabel;
class QPushButton;
class QTimer;
class SnapshotPane;

class Form1 : public QMainWindow {
    Q_OBJECT

public:
    explicit Form1(QWidget* parent = nullptr);
    ~Form1() override;

    // The start-up; call once. It shows the window itself before it starts a remembered camera.
    void Load();

    // Index of the running camera's item, -1 when none runs. The window alone changes it.
    std::int16_t CurrentCamera = -1;
    // What the save dialog offers next: folder and file name.
    std::string SaveFolder;
    std::string SaveFileTitle;

    QLabel* Label1 = nullptr;
    DSPreview* dspPreview = nullptr;
    QLabel* Label2 = nullptr;
    SnapshotPane* picSnapshot = nullptr;
    QPushButton* cmdSnap = nullptr;
    QPushButton* cmdSnapSave = nullptr;

    app::QtCameraMenu& Menu() { return *menu_; }
    // The add dialog once it has been shown; nullptr before.
    Form2* AddDialog() const { return form2_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void LoadSettings();
    void SaveSettings();
    bool IsCameraInMenu(const std::string& name) const;
    void ShowMessage(const std::string& text, bool information);

    void OnMenuItem(app::MenuItem item);
    void mnuCamerasConfigPin_Click();
    void mnuCamerasConfigFilter_Click();
    void mnuCamerasStartChoice_Click(std::int16_t index);
    void mnuCamerasStop_Click();
    void mnuCamerasAddNew_Click();
    void mnuCamerasRemove_Click();
    void dspPreview_ShowPinProps(const std::shared_ptr<QuartzTypeLib::IPinInfo>& CapturePin);
    void dspPreview_GraphError(int code, const QString& reason);
    // After `name` failed to start: says so, then starts the camera that ran before again.
    void RestartAfterFailedStart(const std::string& name);
    void ReportCameraFailure(std::int32_t code);
    // A camera that was unplugged while it ran starts again by itself when it is plugged back
    // in, as long as the user started nothing else meanwhile.
    void WatchForReturningCameras();
    void RestartUnpluggedCamera();
    std::vector<std::string> ListedDevices();
    // Shows the camera list, CurrentCamera, whether the preview runs a camera and the option as
    // check marks and usable items (app::ShowWindowState), and the snapshot buttons as usable
    // while a camera runs. With AsTheyAre the buttons keep their state: a chosen camera that
    // fails, and then the one that ran before as well, leaves them usable (a snapshot then says
    // that it failed).
    enum class SnapButtons { FollowCamera, AsTheyAre };
    void ShowState(SnapButtons buttons = SnapButtons::FollowCamera);
    void SetSnapButtonsEnabled(bool enabled);

    void cmdSnap_Click();
    void cmdSnapSave_Click();
    void dspPreview_AspectChanged(double AspectRatio);
    void DrawSnapshot(const std::shared_ptr<ole::IPictureDisp>& picture);

    std::unique_ptr<app::QtCameraMenu> menu_;
    app::CameraList cameras_;
    // "Configure capture properties on start", shown as the item's check mark.
    bool configPin_ = false;
    app::SettingsFile settings_;
    Form2* form2_ = nullptr;
    std::shared_ptr<Helper::DeviceEnumerator> deviceWatch_;
    // The caption of the camera that was unplugged while it ran; empty when none waits.
    std::string unpluggedCamera_;
    // The fewest devices listed since then: one more means a device came back.
    std::size_t fewestDevicesSinceUnplug_ = 0;
    // True while the camera-failure message is open: nothing starts under it.
    bool reportingFailure_ = false;
    QTimer* replugRetry_ = nullptr;
};

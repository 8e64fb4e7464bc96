// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The "Cameras" menu commands, the pin-properties request and the graph failures of the preview:
// what the window asks of the user (the add dialog, the property pages), then handed to the
// cameras' state.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "app/Form1.h"
#include "app/Form2.h"
#include "app/Messages.h"
#include "app/SnapshotPane.h"
#include "platform/helper/Helper.h"
#include "platform/qt/WindowHandles.h"
#include "platform/toolkit/EventGuard.h"
#include "platform/toolkit/Logging.h"
#include "preview/DSPreview.h"

using app::MenuItem;

namespace {
constexpr logging::Logger kCameraLog{logging::Area::Camera};

// A choice the property pages could not remember is told as an unwritable Settings.txt is.
void TellUnsavedCameraSettings(const std::string& file) {
    if (file.empty()) return;
    toolkit::CurrentToolkit().MessageBox(app::messages::CameraSettingsNotSaved(file),
                                         toolkit::MessageIcon::None);
}
}  // namespace

void Form1::OnMenuItem(MenuItem item) {
    static constexpr std::pair<MenuItem, void (Form1::*)()> kCommands[] = {
        {MenuItem::ConfigPin, &Form1::mnuCamerasConfigPin_Click},
        {MenuItem::ConfigFilter, &Form1::mnuCamerasConfigFilter_Click},
        {MenuItem::Stop, &Form1::mnuCamerasStop_Click},
        {MenuItem::AddNew, &Form1::mnuCamerasAddNew_Click},
        {MenuItem::Remove, &Form1::mnuCamerasRemove_Click},
    };
    for (const auto& [command, handler] : kCommands)
        if (command == item) return (this->*handler)();
}

void Form1::mnuCamerasConfigPin_Click() {
    cameras_.ToggleConfigPin();
}

void Form1::dspPreview_ShowPinProps(const std::shared_ptr<QuartzTypeLib::IPinInfo>& CapturePin) {
    if (!cameras_.ConfigPin()) return;
    auto page = Helper::CreatePinPropertyPage();
    page->SetPin(CapturePin);
    page->ShowPages(toolkit::HandleOf(this));
    TellUnsavedCameraSettings(page->UnsavedSettingsFile());
}

void Form1::mnuCamerasConfigFilter_Click() {
    auto page = Helper::CreateFilterPropertyPage();
    auto filter = dspPreview->CaptureFilter();
    page->SetFilter(filter ? QuartzTypeLib::QueryInterface<QuartzTypeLib::IFilterInfo>(filter)
                           : nullptr);
    page->ShowPages(toolkit::HandleOf(this));
    TellUnsavedCameraSettings(page->UnsavedSettingsFile());
}

void Form1::mnuCamerasAddNew_Click() {
    if (!form2_) form2_ = new Form2(this);
    form2_->exec();
    if (!form2_->Oked) return;

    const std::string name = form2_->CameraName;
    // The settings file keeps a name between double quotes and has no escape for one inside.
    if (name.find('"') != std::string::npos) {
        ShowMessage(app::messages::NameHasQuote(name), false);
        return;
    }
    if (cameras_.IsCameraInMenu(name)) {
        ShowMessage(app::messages::AlreadyInMenu(name), false);
        return;
    }
    cameras_.AddCamera(name);
}

void Form1::mnuCamerasStartChoice_Click(std::int16_t index) {
    cameras_.StartChoice(index);
}

void Form1::mnuCamerasStop_Click() {
    cameras_.Stop();
}

void Form1::mnuCamerasRemove_Click() {
    cameras_.RemoveList();
}

void Form1::dspPreview_GraphError(int code, const QString& reason) {
    kCameraLog.Warning("the camera graph failed: %s", reason.toUtf8().constData());
    cameras_.GraphFailed(code);
}

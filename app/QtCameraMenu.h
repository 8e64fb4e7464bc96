// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's "Cameras" menu on Qt: builds the menu in a menu bar and offers the camera-list
// operations over its actions. Clicks reach the window through the two handlers; a click never
// changes a check mark by itself, the handlers decide. GUI thread only.

#include <QObject>
#include <functional>
#include <vector>

#include "app/CameraMenu.h"

class QAction;
class QMenu;
class QMenuBar;

namespace app {

class QtCameraMenu : public CameraMenu {
public:
    // Adds the "Cameras" menu with its design state to `bar`; the bar owns the actions.
    explicit QtCameraMenu(QMenuBar* bar);

    void SetClickHandlers(std::function<void(MenuItem)> onItem,
                          std::function<void(std::int16_t)> onCamera);

    QMenu* CamerasMenu() const { return mnuCameras_; }
    QMenu* StartMenu() const { return mnuCamerasStart_; }
    QAction* Action(MenuItem item) const;
    QAction* CameraAction(std::int16_t index) const;

    std::int16_t HighestIndex() const override;
    void AddCameraItem(std::int16_t index) override;
    void RemoveCameraItem(std::int16_t index) override;
    std::string CameraCaption(std::int16_t index) const override;
    void SetCameraCaption(std::int16_t index, const std::string& caption) override;
    bool CameraChecked(std::int16_t index) const override;
    void SetCameraChecked(std::int16_t index, bool checked) override;
    bool CameraEnabled(std::int16_t index) const override;
    void SetCameraEnabled(std::int16_t index, bool enabled) override;
    bool Checked(MenuItem item) const override;
    void SetChecked(MenuItem item, bool checked) override;
    bool Enabled(MenuItem item) const override;
    void SetEnabled(MenuItem item, bool enabled) override;

private:
    QAction* NewCameraAction(std::int16_t index);

    QMenu* mnuCameras_ = nullptr;
    QMenu* mnuCamerasStart_ = nullptr;
    QAction* mnuCamerasConfigPin_ = nullptr;
    QAction* mnuCamerasConfigFilter_ = nullptr;
    QAction* mnuCamerasStop_ = nullptr;
    QAction* mnuCamerasAddNew_ = nullptr;
    QAction* mnuCamerasRemove_ = nullptr;
    std::vector<QAction*> mnuCamerasStartChoice_;
    std::function<void(MenuItem)> onItem_;
    std::function<void(std::int16_t)> onCamera_;
};

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The renderer window on Qt: a VideoWindow widget, a child of the owner window's widget. The
// widget is deleted with this object, or earlier with its owner widget; the next placement then
// makes a new one with the same picture and listener. GUI thread only.

#include <QPointer>
#include <functional>
#include <memory>

#include "platform/qt/VideoWindow.h"
#include "platform/toolkit/RendererWindow.h"

namespace qtplatform {

class QtRendererWindow final : public toolkit::RendererWindow {
public:
    QtRendererWindow();
    ~QtRendererWindow() override;

    bool Place(const toolkit::RendererWindowPlacement& placement) override;
    void Show(toolkit::SharedBgrxPicture picture) override;
    void OnPictureSizeChanged(std::function<void(int width, int height)> listener) override;

private:
    // The widget, made anew when there is none (its owner widget took it along).
    VideoWindow& Widget();
    void ConnectListener();

    QPointer<VideoWindow> widget_;
    toolkit::SharedBgrxPicture picture_;
    std::function<void(int, int)> listener_;
};

// The factory the GStreamer backend is given in the program.
std::unique_ptr<toolkit::RendererWindow> MakeRendererWindow();

}  // namespace qtplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtRendererWindow.h"

#include "platform/qt/BgrxImage.h"
#include "platform/qt/WindowHandles.h"

namespace qtplatform {

QtRendererWindow::QtRendererWindow() {
    Widget();
}

QtRendererWindow::~QtRendererWindow() {
    // The pointer is null when an owner widget was deleted first and took this child with it;
    // deleting it again must not happen.
    if (!widget_) return;
    // The listener belongs to the graph that goes with this window: nothing reaches it now.
    widget_->OnPictureSizeChanged({});
    delete widget_.data();
}

VideoWindow& QtRendererWindow::Widget() {
    if (!widget_) {
        // Starts without a parent; Place moves it under its owner. The picture and listener are
        // kept in this object so that a replacement widget can take them over.
        widget_ = new VideoWindow(nullptr);
        widget_->hide();
        widget_->SetFrame(ImageOf(picture_));
        ConnectListener();
    }
    return *widget_;
}

void QtRendererWindow::ConnectListener() {
    std::function<void(QSize)> forward;
    // The closure reads listener_ through this at call time, so it must not outlive this object;
    // the destructor clears it first. Without a listener, an empty function replaces the previous
    // one.
    if (listener_) forward = [this](QSize size) { listener_(size.width(), size.height()); };
    widget_->OnPictureSizeChanged(std::move(forward));
}

bool QtRendererWindow::Place(const toolkit::RendererWindowPlacement& placement) {
    QWidget* owner = toolkit::WidgetFromHandle(placement.owner);
    // An unknown owner fails before Widget() runs, so the current window is left untouched.
    if (placement.owner != 0 && !owner) return false;
    VideoWindow& window = Widget();
    if (placement.fullScreen) {
        // Only a top-level window can be full screen, so it leaves its owner first. The rectangle
        // and border of the placement are not used on this path.
        if (window.parentWidget()) window.setParent(nullptr);
        window.setWindowState(Qt::WindowFullScreen);
        window.setVisible(placement.visible);
        window.ReportPictureSize();
        return true;
    }
    // Reparenting is skipped when nothing changes, as it would hide the widget on each move.
    // Coming back from full screen to an owner does pass here, which also clears that state.
    if (window.parentWidget() != owner || window.isWindow() != (owner == nullptr)) {
        window.setParent(owner);  // leaves the widget hidden
        window.setWindowState(Qt::WindowNoState);
    }
    window.setGeometry(placement.left, placement.top, placement.width, placement.height);
    window.SetThinBorder(placement.thinBorder);
    window.setVisible(placement.visible);
    window.ReportPictureSize();
    return true;
}

void QtRendererWindow::Show(toolkit::SharedBgrxPicture picture) {
    // Stored even without a widget, so that the next one made by Widget() starts with the latest
    // picture.
    picture_ = std::move(picture);
    if (widget_) widget_->SetFrame(ImageOf(picture_));
}

void QtRendererWindow::OnPictureSizeChanged(std::function<void(int width, int height)> listener) {
    listener_ = std::move(listener);
    // A widget made later gets the listener when it is made.
    if (widget_) ConnectListener();
}

std::unique_ptr<toolkit::RendererWindow> MakeRendererWindow() {
    return std::make_unique<QtRendererWindow>();
}

}  // namespace qtplatform

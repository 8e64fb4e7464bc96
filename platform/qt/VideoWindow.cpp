// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/VideoWindow.h"

#include <QPainter>
#include <cmath>

namespace qtplatform {

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted on each frame: no background fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void VideoWindow::SetFrame(const QImage& picture) {
    frame_ = picture;
    update();
}

void VideoWindow::SetThinBorder(bool border) {
    if (border == border_) return;
    border_ = border;
    ReportPictureSize();
    update();
}

QRect VideoWindow::PictureRect() const {
    return border_ ? rect().adjusted(1, 1, -1, -1) : rect();
}

void VideoWindow::WatchTopLevel() {
    QWindow* topLevel = window()->windowHandle();
    if (topLevel == topLevel_) return;
    if (topLevel_) topLevel_->removeEventFilter(this);
    topLevel_ = topLevel;
    topLevelWasExposed_ = topLevel && topLevel->isExposed();
    if (topLevel) topLevel->installEventFilter(this);
}

bool VideoWindow::Unseen() const {
    // Before its first exposure the window is on its way to the screen, not away from it.
    return topLevelWasExposed_ && (!isVisible() || !topLevel_ || !topLevel_->isExposed());
}

bool VideoWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt has set the window's exposure when the event arrives.
    if (watched == topLevel_ && event->type() == QEvent::Expose) {
        if (topLevel_->isExposed()) topLevelWasExposed_ = true;
        ReportPictureSize();
    }
    return QWidget::eventFilter(watched, event);
}

bool VideoWindow::event(QEvent* event) {
    if (event->type() == QEvent::ParentChange) ReportPictureSize();
    return QWidget::event(event);
}

QSize VideoWindow::PictureSize() const {
    // Hidden on purpose, or nobody can see it: nothing to draw, and the camera's frames are only
    // kept for a snapshot. A window whose owner is not on screen yet still gets its picture, so
    // that it shows at once and can be grabbed.
    if (isHidden() || Unseen()) return {};
    const QRect picture = PictureRect();
    if (picture.isEmpty()) return {};
    const qreal ratio = devicePixelRatioF();
    return {int(std::lround(picture.width() * ratio)), int(std::lround(picture.height() * ratio))};
}

void VideoWindow::OnPictureSizeChanged(std::function<void(QSize)> listener) {
    listener_ = std::move(listener);
    reported_ = QSize(-1, -1);
    ReportPictureSize();
}

void VideoWindow::ReportPictureSize() {
    WatchTopLevel();
    const QSize size = PictureSize();
    if (size == reported_) return;
    reported_ = size;
    if (listener_) listener_(size);
}

void VideoWindow::resizeEvent(QResizeEvent*) {
    ReportPictureSize();
}

void VideoWindow::showEvent(QShowEvent*) {
    ReportPictureSize();
}

void VideoWindow::hideEvent(QHideEvent*) {
    ReportPictureSize();
}

void VideoWindow::paintEvent(QPaintEvent*) {
    // A move to a screen of another scale shows first as a paint.
    ReportPictureSize();
    QPainter painter(this);
    QRect picture = rect();
    if (border_) {
        painter.setPen(Qt::black);
        painter.drawRect(picture.adjusted(0, 0, -1, -1));
        picture.adjust(1, 1, -1, -1);
    }
    if (frame_.isNull() || picture.isEmpty()) {
        painter.fillRect(picture, Qt::black);
        return;
    }
    // A picture of the area's size is copied as it is. One made for another size (the window
    // has just changed) is scaled until the next frame: bilinear sampling near 1:1, where it
    // helps; beyond a 2:1 reduction it aliases much as nearest does.
    const QSize device = PictureSize();
    if (frame_.size() != device && picture.width() * 2 >= frame_.width() &&
        picture.height() * 2 >= frame_.height())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(picture), frame_, QRectF(frame_.rect()));
}

}  // namespace qtplatform

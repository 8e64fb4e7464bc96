// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/SnapshotPane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app/Twips.h"
#include "platform/qt/PictureImage.h"
#include "platform/toolkit/SharedWorkers.h"

SnapshotPane::SnapshotPane(QWidget* parent) : QFrame(parent) {
    // One pixel of frame on each side: the drawing area is two pixels narrower and lower.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Snapshot"));
    setAccessibleDescription(
        tr("The last snapshot. Ctrl+C copies it; the context menu copies it or saves it as a "
           "JPEG file; dragging it out gives a JPEG file."));
}

void SnapshotPane::SetTwipsGeometry(float left, float top, float width, float height) {
    leftTwips_ = left;
    topTwips_ = top;
    widthTwips_ = width;
    heightTwips_ = height;
    Place();
}

void SnapshotPane::SetHeightTwips(float height) {
    SetTwipsGeometry(leftTwips_, topTwips_, widthTwips_, height);
}

void SnapshotPane::Place() {
    setGeometry(app::PixelRect(leftTwips_, topTwips_, widthTwips_, heightTwips_));
}

double SnapshotPane::InnerWidthTwips() const {
    return toolkit::PixelsToTwipsX(contentsRect().width());
}

double SnapshotPane::InnerHeightTwips() const {
    return toolkit::PixelsToTwipsY(contentsRect().height());
}

QSize SnapshotPane::DrawingSize() const {
    const qreal ratio = devicePixelRatioF();
    return {qRound(contentsRect().width() * ratio), qRound(contentsRect().height() * ratio)};
}

void SnapshotPane::DrawStretched(const QImage& image) {
    const QSize area = DrawingSize();
    canvas_ = image.size() == area
                  ? image.convertToFormat(QImage::Format_RGB32)
                  : image.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_RGB32);
    // Drawn at one image pixel per device pixel: as sharp on a scaled screen as on any other.
    canvas_.setDevicePixelRatio(devicePixelRatioF());
    picture_.reset();
    update();
}

bool SnapshotPane::DrawPicture(const ole::IPictureDisp& picture) {
    return DrawPictureAlongside(picture, [] {});
}

bool SnapshotPane::DrawPictureAlongside(const ole::IPictureDisp& picture,
                                        const std::function<void()>& meanwhile) {
    auto bitmap = qtplatform::DrawableBitmap(picture);
    if (!bitmap) return false;
    const QSize area = DrawingSize();
    if (area.isEmpty()) {  // nothing to draw on: the pane is left blank
        meanwhile();
        DrawStretched(QImage());
        return true;
    }
    // A worker reads only the bitmap's rows, which nothing changes while it is shared.
    QImage scaled;
    std::unique_ptr<toolkit::QueuedWork> scaling = toolkit::RunInBackground(
        [&] { scaled = qtplatform::ScaledImageFromBitmap(*bitmap, area); });
    meanwhile();
    scaling->Wait();
    DrawStretched(scaled);
    return true;
}

void SnapshotPane::Clear() {
    canvas_ = QImage();
    picture_.reset();
    update();
}

void SnapshotPane::SetSourcePicture(std::shared_ptr<ole::IPictureDisp> picture) {
    picture_ = std::move(picture);
}

void SnapshotPane::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(tr("Copy"), this, &SnapshotPane::CopyRequested);
    copy->setShortcut(QKeySequence::Copy);
    QAction* saveAs = menu.addAction(tr("Save As..."), this, &SnapshotPane::SaveAsRequested);
    copy->setEnabled(picture_ != nullptr);
    saveAs->setEnabled(picture_ != nullptr);
    // From the keyboard (the menu key) the menu opens at the pane's centre, not at the pointer.
    const QPoint where = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                     : mapToGlobal(rect().center());
    menu.exec(where);
}

void SnapshotPane::mousePressEvent(QMouseEvent* event) {
    dragPossible_ = event->button() == Qt::LeftButton && picture_;
    dragStart_ = event->position().toPoint();
    QFrame::mousePressEvent(event);
}

void SnapshotPane::mouseMoveEvent(QMouseEvent* event) {
    if (dragPossible_ && (event->buttons() & Qt::LeftButton) &&
        (event->position().toPoint() - dragStart_).manhattanLength() >=
            QApplication::startDragDistance()) {
        dragPossible_ = false;
        emit DragRequested();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void SnapshotPane::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    if (!canvas_.isNull()) {
        painter.save();
        painter.setClipRect(contentsRect());
        painter.drawImage(contentsRect().topLeft(), canvas_);
        painter.restore();
    }
    // Where the keyboard is, once the user has moved the focus with it (as buttons show it): a
    // line just inside the frame, over the picture's edge only, so the picture stays as taken.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(contentsRect().adjusted(0, 0, -1, -1));
    }
}

#include "app/SnapshotPane.h"

#include <QPainter>

#include "app/Twips.h"

SnapshotPane::SnapshotPane(QWidget* parent) : QFrame(parent) {
    // One pixel of frame on each side: the drawing area is two pixels narrower and lower.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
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

void SnapshotPane::DrawStretched(const QImage& image) {
    const QSize area = contentsRect().size();
    canvas_ = image.scaled(area, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                  .convertToFormat(QImage::Format_RGB32);
    update();
}

void SnapshotPane::Clear() {
    canvas_ = QImage();
    update();
}

void SnapshotPane::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (canvas_.isNull()) return;
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.drawImage(contentsRect().topLeft(), canvas_);
}

#include "app/SnapshotPane.h"

#include <QPainter>
#include <future>

#include "app/Twips.h"
#include "platform/qt/PictureImage.h"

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
    heightTwips_ = height;
    Place();
}

void SnapshotPane::Place() {
    setGeometry(app::PixelRect(leftTwips_, topTwips_, widthTwips_, heightTwips_));
}

double SnapshotPane::InnerWidthTwips() const {
    return contentsRect().width() * toolkit::CurrentToolkit().TwipsPerPixelX();
}

double SnapshotPane::InnerHeightTwips() const {
    return contentsRect().height() * toolkit::CurrentToolkit().TwipsPerPixelY();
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
    // The worker reads only the bitmap's rows, which nothing changes while it is shared.
    std::future<QImage> scaled = std::async(std::launch::async, [bitmap, area] {
        return qtplatform::ScaledImageFromBitmap(*bitmap, area);
    });
    meanwhile();
    DrawStretched(scaled.get());
    return true;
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

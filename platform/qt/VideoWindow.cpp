#include "platform/qt/VideoWindow.h"

#include <QPainter>

namespace qtplatform {

VideoWindow::VideoWindow(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted on each frame: no background fill first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

void VideoWindow::SetFrame(const QImage& frame) {
    frame_ = frame;
    update();
}

void VideoWindow::SetThinBorder(bool border) {
    if (border == border_) return;
    border_ = border;
    update();
}

void VideoWindow::paintEvent(QPaintEvent*) {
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
    // Bilinear sampling helps near 1:1; beyond a 2:1 reduction it aliases much as nearest does,
    // and on large frames Qt spreads it over worker threads, which at 30 fps costs more than
    // the whole colour conversion of the preview.
    if (picture.width() * 2 >= frame_.width() && picture.height() * 2 >= frame_.height())
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(picture, frame_);
}

}  // namespace qtplatform

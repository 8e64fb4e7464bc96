#pragma once
// The video renderer's window: a child widget that paints the newest frame scaled to its size,
// inside a thin black frame when asked to. GUI thread only.

#include <QImage>
#include <QWidget>

namespace qtplatform {

class VideoWindow : public QWidget {
    Q_OBJECT

public:
    explicit VideoWindow(QWidget* parent = nullptr);

    // Shows `frame` from the next paint on; the image is shared, not copied.
    void SetFrame(const QImage& frame);
    const QImage& Frame() const { return frame_; }

    // A one-pixel frame around the picture.
    void SetThinBorder(bool border);
    bool ThinBorder() const { return border_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
    bool border_ = false;
};

}  // namespace qtplatform

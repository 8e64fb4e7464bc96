#pragma once
// The video renderer's window: a child widget that paints the newest picture over its whole
// drawing area, inside a thin black frame when asked to. The renderer makes each picture at the
// drawing area's size in device pixels, which the window reports whenever it changes, so a
// paint is a plain copy. QtRendererWindow places it for the graph backend. GUI thread only.

#include <QImage>
#include <QWidget>
#include <functional>

namespace qtplatform {

class VideoWindow : public QWidget {
    Q_OBJECT

public:
    explicit VideoWindow(QWidget* parent = nullptr);

    // Shows `picture` from the next paint on; the image is shared, not copied. A picture of
    // another size (made before the window changed size) is scaled to fit.
    void SetFrame(const QImage& picture);
    const QImage& Frame() const { return frame_; }

    // A one-pixel frame around the picture.
    void SetThinBorder(bool border);
    bool ThinBorder() const { return border_; }

    // The drawing area in device pixels; empty while the window is hidden.
    QSize PictureSize() const;
    // Called with PictureSize() each time it changes (size, frame, screen scale, shown/hidden).
    void OnPictureSizeChanged(std::function<void(QSize)> listener);
    // Reports the size now if it changed. Qt holds back resize and show events of a window whose
    // owner is not on screen yet: whoever places the window calls this.
    void ReportPictureSize();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QRect PictureRect() const;

    QImage frame_;
    bool border_ = false;
    std::function<void(QSize)> listener_;
    QSize reported_;
};

}  // namespace qtplatform

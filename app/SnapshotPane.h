#pragma once
// The snapshot pane: a picture box with a thin frame that keeps what was drawn into it (the
// drawing survives repaints) until it is cleared or drawn over. Its place and size are kept in
// twips, single precision, as the window's layout gives them. GUI thread only.

#include <QFrame>
#include <QImage>
#include <functional>

#include "platform/ole/Ole.h"

class SnapshotPane : public QFrame {
    Q_OBJECT

public:
    explicit SnapshotPane(QWidget* parent = nullptr);

    void SetTwipsGeometry(float left, float top, float width, float height);
    float HeightTwips() const { return heightTwips_; }
    // Changes the outer height only; the pane grows or shrinks at its bottom edge.
    void SetHeightTwips(float height);

    // The drawing area inside the frame, in twips.
    double InnerWidthTwips() const;
    double InnerHeightTwips() const;

    // The drawing area in device pixels: the size a picture is drawn at without scaling.
    QSize DrawingSize() const;
    // Draws the whole image stretched to the drawing area, replacing what the pane showed. An
    // image of DrawingSize() is kept as it is, without a copy.
    void DrawStretched(const QImage& image);
    // Draws a picture stretched to the drawing area, scaled once from the picture's own rows.
    // False, leaving the pane as it was, when the picture holds no drawable bitmap.
    bool DrawPicture(const ole::IPictureDisp& picture);
    // The same, with the scaling done on a worker thread while `meanwhile` runs on this one (the
    // JPEG encode of a Snap+Save), so the user waits for the longer of the two, not for both.
    // `meanwhile` does not run when the picture holds no drawable bitmap.
    bool DrawPictureAlongside(const ole::IPictureDisp& picture,
                              const std::function<void()>& meanwhile);
    void Clear();
    // What the pane holds: the drawn image at the size it was drawn (in device pixels), or a
    // null image.
    const QImage& Canvas() const { return canvas_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Place();

    float leftTwips_ = 0, topTwips_ = 0, widthTwips_ = 0, heightTwips_ = 0;
    QImage canvas_;
};

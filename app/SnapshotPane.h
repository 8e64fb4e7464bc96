#pragma once
// The snapshot pane: a picture box with a thin frame that keeps what was drawn into it (the
// drawing survives repaints) until it is cleared or drawn over. Its place and size are kept in
// twips, single precision, as the window's layout gives them. GUI thread only.

#include <QFrame>
#include <QImage>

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

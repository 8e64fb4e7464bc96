// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The snapshot pane: a picture box with a thin frame that keeps what was drawn into it (the
// drawing survives repaints) until it is cleared or drawn over. Its place and size are kept in
// twips, single precision, as the window's layout gives them. It also keeps the picture the
// drawing was made from, so that the snapshot can leave the pane at full size: its context menu
// (Copy, Save As...) and a drag out of it are reported to the window, which carries them out.
// It takes the keyboard focus (Tab), so the menu key opens its context menu. GUI thread only.

#include <QFrame>
#include <QImage>
#include <functional>
#include <memory>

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
    // The same, with `meanwhile` (the JPEG save of a Snap+Save) run first on this thread. The
    // scaling waits aside (SharedWorkers.h) so that it takes no core from the JPEG's strips, and
    // is done on a worker while the save waits for the disk; if nothing lets it go by the end of
    // `meanwhile`, it is done on this thread then.
    // `meanwhile` does not run when the picture holds no drawable bitmap.
    bool DrawPictureAlongside(const ole::IPictureDisp& picture,
                              const std::function<void()>& meanwhile);
    // Clears the drawing and forgets the picture.
    void Clear();
    // The picture the current drawing was made from; kept until the next drawing or Clear().
    void SetSourcePicture(std::shared_ptr<ole::IPictureDisp> picture);
    const std::shared_ptr<ole::IPictureDisp>& SourcePicture() const { return picture_; }
    // What the pane holds: the drawn image at the size it was drawn (in device pixels), or a
    // null image.
    const QImage& Canvas() const { return canvas_; }

signals:
    // The user chose Copy or Save As... in the context menu.
    void CopyRequested();
    void SaveAsRequested();
    // The user began dragging the snapshot out of the pane (with the left button).
    void DragRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void Place();

    float leftTwips_ = 0, topTwips_ = 0, widthTwips_ = 0, heightTwips_ = 0;
    QImage canvas_;
    std::shared_ptr<ole::IPictureDisp> picture_;
    // Where the left button went down, while it is held over a snapshot; null otherwise.
    QPoint dragStart_;
    bool dragPossible_ = false;
};

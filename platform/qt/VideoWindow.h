// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The video renderer's window: a child widget that paints the newest picture over its whole
// drawing area, inside a thin black frame when asked to. The renderer makes each picture at the
// drawing area's size in device pixels, which the window reports whenever it changes, so a
// paint is a plain copy. While nobody can see it (its window minimized, unmapped, hidden or
// wholly covered) it reports no drawing area, so no picture is made for it. QtRendererWindow
// places it for the graph backend. GUI thread only.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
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

    // The drawing area in device pixels; empty while the window is hidden, and while the window
    // it sits in, once on screen, is not exposed any more.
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
    bool event(QEvent* event) override;
    // Watches the expose events of the window the widget sits in.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QRect PictureRect() const;
    // Follows the top-level window the widget sits in now (it changes when the widget is
    // re-parented or goes full screen).
    void WatchTopLevel();
    // The window was on screen and nobody can see it now: minimized, unmapped, hidden or wholly
    // covered, as the window system's expose events tell Qt.
    bool Unseen() const;

    QImage frame_;
    bool border_ = false;
    std::function<void(QSize)> listener_;
    QSize reported_;
    QPointer<QWindow> topLevel_;
    bool topLevelWasExposed_ = false;
};

}  // namespace qtplatform

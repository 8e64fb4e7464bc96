// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// IVideoWindow of a GStreamer graph: keeps the window's geometry, owner, style and visibility,
// and applies them to the renderer's window, which the toolkit makes through the factory the
// backend was given. The window is made on the first setter (a graph that is only listed never
// makes one) and destroyed with the host, which the graph releases after its pipeline has
// stopped. Without a factory the settings are kept and nothing is shown. GUI thread only.

#include <memory>
#include <optional>

#include "platform/gst/frames/HeldFrame.h"
#include "platform/gst/frames/PaneRenderer.h"
#include "platform/gst/graph/GraphCore.h"
#include "platform/gst/graph/RendererSink.h"
#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/RendererWindow.h"

namespace gstplatform {

class VideoWindowHost : public QuartzTypeLib::IVideoWindow {
public:
    // Reads the video size and the held frame of `core` and tells `sink` the pane's size; both
    // outlive the host.
    VideoWindowHost(const GraphCore& core, RendererSink& sink,
                    toolkit::RendererWindowFactory makeWindow);

    std::int32_t FullScreenMode() override { return fullScreenMode_; }
    void SetFullScreenMode(std::int32_t mode) override;
    std::int32_t Left() override { return left_; }
    void SetLeft(std::int32_t pixels) override;
    std::int32_t Top() override { return top_; }
    void SetTop(std::int32_t pixels) override;
    // The video size until set.
    std::int32_t Width() override;
    void SetWidth(std::int32_t pixels) override;
    std::int32_t Height() override;
    void SetHeight(std::int32_t pixels) override;
    std::int32_t WindowStyle() override { return windowStyle_; }
    void SetWindowStyle(std::int32_t style) override;
    toolkit::WindowHandle Owner() override { return owner_; }
    // Throws ComError(E_INVALIDARG) for a handle that names no window.
    void SetOwner(toolkit::WindowHandle owner) override;
    std::int32_t Visible() override { return visible_; }
    void SetVisible(std::int32_t visible) override;

    // A frame the mailbox handed to the GUI thread: its pane picture goes on screen.
    void ShowFrame(const HeldFrame& frame);

private:
    toolkit::RendererWindow* EnsureWindow();
    toolkit::RendererWindowPlacement PlacementFor(toolkit::WindowHandle owner);
    void ApplyWindow();
    void Show(toolkit::SharedBgrxPicture picture);
    void PaneSizeChanged(PixelSize size);

    const GraphCore& core_;
    RendererSink& sink_;
    toolkit::RendererWindowFactory makeWindow_;
    PaneRenderer windowRenderer_;  // the GUI thread's, for a pane that changes between frames
    toolkit::SharedBgrxPicture shown_;

    std::int32_t fullScreenMode_ = 0;
    std::int32_t left_ = 0, top_ = 0;
    std::optional<std::int32_t> width_, height_;  // the video size until set
    std::int32_t windowStyle_;
    toolkit::WindowHandle owner_ = 0;
    std::int32_t visible_ = 0;
    std::unique_ptr<toolkit::RendererWindow> window_;
};

}  // namespace gstplatform

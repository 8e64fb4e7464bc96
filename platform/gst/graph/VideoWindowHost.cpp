// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/VideoWindowHost.h"

#include "platform/gst/core/GstErrors.h"
#include "platform/gst/graph/VideoSize.h"

namespace gstplatform {

VideoWindowHost::VideoWindowHost(const GraphCore& core, RendererSink& sink,
                                 toolkit::RendererWindowFactory makeWindow)
    : core_(core),
      sink_(sink),
      makeWindow_(std::move(makeWindow)),
      // The style a renderer's own window starts with; the owner of the window clears bits.
      windowStyle_(QuartzTypeLib::WS_OVERLAPPEDWINDOW | QuartzTypeLib::WS_CLIPSIBLINGS |
                   QuartzTypeLib::WS_CLIPCHILDREN) {}

toolkit::RendererWindow* VideoWindowHost::EnsureWindow() {
    if (!window_ && makeWindow_) {
        window_ = makeWindow_();
        if (!window_) return nullptr;
        if (HeldFrame newest = core_.Mailbox()->Newest(); newest.pane) Show(newest.pane);
        // The renderer makes the pane's picture at the size the window draws it.
        window_->OnPictureSizeChanged([this](int width, int height) {
            PaneSizeChanged({width, height});
        });
    }
    return window_.get();
}

void VideoWindowHost::Show(toolkit::SharedBgrxPicture picture) {
    shown_ = picture;
    window_->Show(std::move(picture));
}

void VideoWindowHost::ShowFrame(const HeldFrame& frame) {
    // A frame rendered while no pane was shown leaves the picture as it is.
    if (window_ && frame.pane) Show(frame.pane);
}

void VideoWindowHost::PaneSizeChanged(PixelSize size) {
    sink_.SetPaneSize(size);
    // The picture on show was made for another size, or none was made yet: it is made now from
    // the newest frame rather than with the next one, which a paused graph does not send.
    if (!window_ || size.width <= 0 || size.height <= 0) return;
    if (shown_ && PixelSize{shown_->Width(), shown_->Height()} == size) return;
    HeldFrame newest = core_.Mailbox()->Newest();
    if (newest.isNull()) return;
    toolkit::SharedBgrxPicture picture;
    windowRenderer_.SetTargetSize(size);
    if (windowRenderer_.Render(newest.sample.get(), picture) == PaneRenderer::Outcome::Rendered)
        Show(std::move(picture));
}

toolkit::RendererWindowPlacement VideoWindowHost::PlacementFor(toolkit::WindowHandle owner) {
    toolkit::RendererWindowPlacement placement;
    placement.fullScreen = fullScreenMode_ != 0;
    placement.owner = owner;
    placement.left = left_;
    placement.top = top_;
    placement.width = Width();
    placement.height = Height();
    placement.thinBorder = (windowStyle_ & QuartzTypeLib::WS_BORDER) != 0;
    // Without an owner the window is never shown: it would pop up as a window of its own.
    placement.visible = visible_ != 0 && (placement.fullScreen || owner != 0);
    return placement;
}

void VideoWindowHost::ApplyWindow() {
    toolkit::RendererWindow* window = EnsureWindow();
    if (!window) return;
    // An owner closed since it was set leaves the window to none, hidden.
    if (!window->Place(PlacementFor(owner_))) window->Place(PlacementFor(0));
}

void VideoWindowHost::SetFullScreenMode(std::int32_t mode) {
    fullScreenMode_ = mode ? -1 : 0;
    ApplyWindow();
}

void VideoWindowHost::SetLeft(std::int32_t pixels) {
    left_ = pixels;
    ApplyWindow();
}

void VideoWindowHost::SetTop(std::int32_t pixels) {
    top_ = pixels;
    ApplyWindow();
}

std::int32_t VideoWindowHost::Width() {
    if (width_) return *width_;
    auto size = KnownVideoSize(core_.Filters());
    return size ? size->width : 0;
}

std::int32_t VideoWindowHost::Height() {
    if (height_) return *height_;
    auto size = KnownVideoSize(core_.Filters());
    return size ? size->height : 0;
}

void VideoWindowHost::SetWidth(std::int32_t pixels) {
    if (pixels < 0) Fail(QuartzTypeLib::E_INVALIDARG, "a window width cannot be negative");
    width_ = pixels;
    ApplyWindow();
}

void VideoWindowHost::SetHeight(std::int32_t pixels) {
    if (pixels < 0) Fail(QuartzTypeLib::E_INVALIDARG, "a window height cannot be negative");
    height_ = pixels;
    ApplyWindow();
}

void VideoWindowHost::SetWindowStyle(std::int32_t style) {
    windowStyle_ = style;
    ApplyWindow();
}

void VideoWindowHost::SetOwner(toolkit::WindowHandle owner) {
    // The window is placed in its new owner before the owner is taken: one that names no window
    // is refused with nothing changed.
    if (toolkit::RendererWindow* window = EnsureWindow();
        window && !window->Place(PlacementFor(owner)))
        Fail(QuartzTypeLib::E_INVALIDARG, "the owner window handle is not a window");
    owner_ = owner;
}

void VideoWindowHost::SetVisible(std::int32_t visible) {
    visible_ = visible ? -1 : 0;
    sink_.SetPacedToClock(visible_ != 0);
    ApplyWindow();
}

}  // namespace gstplatform

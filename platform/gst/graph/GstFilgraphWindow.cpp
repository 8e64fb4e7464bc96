// The IVideoWindow side of the graph: a Qt child widget of the owner window. The widget is made
// on the first setter (a graph that is only listed never makes one) and deleted with the graph.
#include "platform/gst/core/GstErrors.h"
#include "platform/gst/graph/GstFilgraph.h"
#include "platform/qt/WindowHandles.h"

namespace gstplatform {

qtplatform::VideoWindow& GstFilgraph::EnsureWindow() {
    if (!window_) {
        window_ = new qtplatform::VideoWindow(nullptr);
        window_->hide();
        HeldFrame newest = mailbox_->Newest();
        if (!newest.pane.isNull()) window_->SetFrame(newest.pane);
        // The renderer makes the pane's picture at the size the window draws it.
        window_->OnPictureSizeChanged([weak = weak_from_this()](QSize size) {
            if (auto graph = weak.lock()) graph->PaneSizeChanged(size);
        });
    }
    return *window_;
}

void GstFilgraph::PaneSizeChanged(QSize size) {
    const PixelSize target{size.width(), size.height()};
    paneRenderer_->SetTargetSize(target);
    // The picture on show was made for another size, or none was made yet: it is made now from
    // the newest frame rather than with the next one, which a paused graph does not send.
    if (!window_ || size.isEmpty() || window_->Frame().size() == size) return;
    HeldFrame newest = mailbox_->Newest();
    if (newest.isNull()) return;
    QImage picture;
    windowRenderer_.SetTargetSize(target);
    if (windowRenderer_.Render(newest.sample.get(), picture) == PaneRenderer::Outcome::Rendered)
        window_->SetFrame(picture);
}

void GstFilgraph::ApplyWindow() {
    qtplatform::VideoWindow& window = EnsureWindow();
    QWidget* owner = toolkit::WidgetFromHandle(owner_);
    if (fullScreenMode_) {
        if (window.parentWidget()) window.setParent(nullptr);
        window.setWindowState(Qt::WindowFullScreen);
        window.setVisible(visible_ != 0);
        window.ReportPictureSize();
        return;
    }
    if (window.parentWidget() != owner || window.isWindow() != (owner == nullptr)) {
        window.setParent(owner);  // leaves the widget hidden
        window.setWindowState(Qt::WindowNoState);
    }
    window.setGeometry(left_, top_, Width(), Height());
    window.SetThinBorder((windowStyle_ & QuartzTypeLib::WS_BORDER) != 0);
    // Without an owner the window is never shown: it would pop up as a window of its own.
    window.setVisible(visible_ != 0 && owner != nullptr);
    window.ReportPictureSize();
}

void GstFilgraph::SetFullScreenMode(std::int32_t mode) {
    fullScreenMode_ = mode ? -1 : 0;
    ApplyWindow();
}

void GstFilgraph::SetLeft(std::int32_t pixels) {
    left_ = pixels;
    ApplyWindow();
}

void GstFilgraph::SetTop(std::int32_t pixels) {
    top_ = pixels;
    ApplyWindow();
}

std::int32_t GstFilgraph::Width() {
    if (width_) return *width_;
    auto size = KnownVideoSize();
    return size ? size->width : 0;
}

std::int32_t GstFilgraph::Height() {
    if (height_) return *height_;
    auto size = KnownVideoSize();
    return size ? size->height : 0;
}

void GstFilgraph::SetWidth(std::int32_t pixels) {
    if (pixels < 0) Fail(QuartzTypeLib::E_INVALIDARG, "a window width cannot be negative");
    width_ = pixels;
    ApplyWindow();
}

void GstFilgraph::SetHeight(std::int32_t pixels) {
    if (pixels < 0) Fail(QuartzTypeLib::E_INVALIDARG, "a window height cannot be negative");
    height_ = pixels;
    ApplyWindow();
}

void GstFilgraph::SetWindowStyle(std::int32_t style) {
    windowStyle_ = style;
    ApplyWindow();
}

void GstFilgraph::SetOwner(toolkit::WindowHandle owner) {
    if (owner != 0 && !toolkit::WidgetFromHandle(owner))
        Fail(QuartzTypeLib::E_INVALIDARG, "the owner window handle is not a window");
    owner_ = owner;
    ApplyWindow();
}

void GstFilgraph::SetVisible(std::int32_t visible) {
    visible_ = visible ? -1 : 0;
    ApplyWindow();
}

}  // namespace gstplatform

#pragma once
// The filter-graph manager on GStreamer: a GstPipeline holding one bin per added filter, the
// renderer's newest frame and its video window. It offers IMediaControl, IBasicVideo2,
// IVideoWindow and IGraphEvents. GUI thread only; releasing the last reference sets the
// pipeline to NULL (joining its streaming threads), deletes the video window and frees all.

#include <gst/gst.h>

#include <QPointer>
#include <QTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gst/graph/BusWatch.h"
#include "platform/gst/graph/FilterInstance.h"
#include "platform/gst/graph/GraphMailbox.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/PackedDib.h"
#include "platform/gst/frames/PaneRenderer.h"
#include "platform/qt/VideoWindow.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

class GstFilgraph final : public QuartzTypeLib::IMediaControl,
                          public QuartzTypeLib::IBasicVideo2,
                          public QuartzTypeLib::IVideoWindow,
                          public QuartzTypeLib::IGraphEvents,
                          public std::enable_shared_from_this<GstFilgraph> {
public:
    // Cameras added to the graph start with their profiles from `profiles`.
    static std::shared_ptr<GstFilgraph> Create(
        std::shared_ptr<const camera::ProfileStore> profiles);
    ~GstFilgraph() override;

    // IMediaControl
    void Run() override;
    void Pause() override;
    void Stop() override;
    std::int32_t GetState(std::int32_t timeoutMs) override;
    std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> RegFilterCollection() override;

    // IBasicVideo2
    std::int32_t VideoWidth() override;
    std::int32_t VideoHeight() override;
    void GetCurrentImage(std::int32_t& bufferSize, void* buffer) override;

    // IVideoWindow
    std::int32_t FullScreenMode() override { return fullScreenMode_; }
    void SetFullScreenMode(std::int32_t mode) override;
    std::int32_t Left() override { return left_; }
    void SetLeft(std::int32_t pixels) override;
    std::int32_t Top() override { return top_; }
    void SetTop(std::int32_t pixels) override;
    std::int32_t Width() override;
    void SetWidth(std::int32_t pixels) override;
    std::int32_t Height() override;
    void SetHeight(std::int32_t pixels) override;
    std::int32_t WindowStyle() override { return windowStyle_; }
    void SetWindowStyle(std::int32_t style) override;
    toolkit::WindowHandle Owner() override { return owner_; }
    void SetOwner(toolkit::WindowHandle owner) override;
    std::int32_t Visible() override { return visible_; }
    void SetVisible(std::int32_t visible) override;

    // IGraphEvents
    void SetErrorHandler(ErrorHandler handler) override;
    bool WaitForPicture(std::int32_t timeoutMs) override;
    std::optional<QuartzTypeLib::GraphFailure> RunFailure() override;

    // For the filter and pin objects of this graph.
    std::shared_ptr<FilterInstance> AddFilter(const FilterRecipe& recipe);
    void Connect(GstPad* out, GstPad* in);
    void Disconnect(GstPad* pin);

    GstElement* Pipeline() const { return pipeline_.get(); }
    // The renderer's newest frame, null before the first one. Any thread.
    HeldFrame NewestFrame() const { return mailbox_->Newest(); }
    // The video widget while it exists (made by the first IVideoWindow setter).
    qtplatform::VideoWindow* Window() const { return window_.data(); }

private:
    explicit GstFilgraph(std::shared_ptr<const camera::ProfileStore> profiles);
    void Attach();
    bool IsStopped() const;
    void ChangeState(GstState state, const char* what);
    struct Size {
        int width, height;
    };
    // The renderer's negotiated size, else the format of the camera connected to it.
    std::optional<Size> KnownVideoSize() const;
    Size VideoSize() const;
    std::optional<Size> NegotiatedSize(const FilterInstance& renderer) const;
    std::optional<Size> SizeUpstreamOf(GstPad* input) const;
    std::shared_ptr<FilterInstance> FilterOfPad(GstPad* pad) const;
    qtplatform::VideoWindow& EnsureWindow();
    void ApplyWindow();
    void PaneSizeChanged(QSize size);
    void WatchForPictures();
    void ReturnHeldBuffers();

    std::shared_ptr<const camera::ProfileStore> profiles_;
    ElementPtr pipeline_;
    std::vector<std::shared_ptr<FilterInstance>> filters_;
    std::shared_ptr<GraphMailbox> mailbox_ = MakeGraphMailbox();
    std::shared_ptr<PaneRenderer> paneRenderer_ = std::make_shared<PaneRenderer>();
    PaneRenderer windowRenderer_;  // the GUI thread's, for a pane that changes between frames
    PackedDibWriter snapshotWriter_;
    std::unique_ptr<BusWatch> busWatch_;
    // Checks once a second that a running graph still delivers frames.
    QTimer pictureWatchdog_;

    QPointer<qtplatform::VideoWindow> window_;
    std::int32_t fullScreenMode_ = 0;
    std::int32_t left_ = 0, top_ = 0;
    std::optional<std::int32_t> width_, height_;  // the video size until set
    std::int32_t windowStyle_;
    toolkit::WindowHandle owner_ = 0;
    std::int32_t visible_ = 0;
};

}  // namespace gstplatform

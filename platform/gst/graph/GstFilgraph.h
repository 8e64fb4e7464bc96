#pragma once
// The filter-graph manager on GStreamer: one object that offers IMediaControl, IBasicVideo2,
// IVideoWindow and IGraphEvents, each done by a part of its own: the graph core (pipeline,
// filters, states, bus, mailbox), the renderer's sinks, the snapshot source and the video
// window's host. GUI thread only; releasing the last reference sets the pipeline to NULL
// (joining its streaming threads), then destroys the video window and frees the rest.

#include <gst/gst.h>

#include <memory>

#include "platform/gst/graph/GraphCore.h"
#include "platform/gst/graph/RendererSink.h"
#include "platform/gst/graph/SnapshotSource.h"
#include "platform/gst/graph/VideoWindowHost.h"
#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/RendererWindow.h"

namespace gstplatform {

class GstFilgraph final : public QuartzTypeLib::IMediaControl,
                          public QuartzTypeLib::IBasicVideo2,
                          public QuartzTypeLib::IVideoWindow,
                          public QuartzTypeLib::IGraphEvents,
                          public std::enable_shared_from_this<GstFilgraph> {
public:
    // Cameras added to the graph start with their profiles from `profiles`; the video window is
    // made by `makeWindow` (none without it).
    static std::shared_ptr<GstFilgraph> Create(std::shared_ptr<const camera::ProfileStore> profiles,
                                               toolkit::RendererWindowFactory makeWindow = {});
    ~GstFilgraph() override;

    // IMediaControl
    void Run() override { core_.Run(); }
    void Pause() override { core_.Pause(); }
    void Stop() override { core_.Stop(); }
    std::int32_t GetState(std::int32_t timeoutMs) override { return core_.GetState(timeoutMs); }
    std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> RegFilterCollection() override;

    // IBasicVideo2
    std::int32_t VideoWidth() override { return snapshots_.VideoWidth(); }
    std::int32_t VideoHeight() override { return snapshots_.VideoHeight(); }
    void GetCurrentImage(std::int32_t& bufferSize, void* buffer) override {
        snapshots_.GetCurrentImage(bufferSize, buffer);
    }

    // IVideoWindow
    std::int32_t FullScreenMode() override { return window_.FullScreenMode(); }
    void SetFullScreenMode(std::int32_t mode) override { window_.SetFullScreenMode(mode); }
    std::int32_t Left() override { return window_.Left(); }
    void SetLeft(std::int32_t pixels) override { window_.SetLeft(pixels); }
    std::int32_t Top() override { return window_.Top(); }
    void SetTop(std::int32_t pixels) override { window_.SetTop(pixels); }
    std::int32_t Width() override { return window_.Width(); }
    void SetWidth(std::int32_t pixels) override { window_.SetWidth(pixels); }
    std::int32_t Height() override { return window_.Height(); }
    void SetHeight(std::int32_t pixels) override { window_.SetHeight(pixels); }
    std::int32_t WindowStyle() override { return window_.WindowStyle(); }
    void SetWindowStyle(std::int32_t style) override { window_.SetWindowStyle(style); }
    toolkit::WindowHandle Owner() override { return window_.Owner(); }
    void SetOwner(toolkit::WindowHandle owner) override { window_.SetOwner(owner); }
    std::int32_t Visible() override { return window_.Visible(); }
    void SetVisible(std::int32_t visible) override { window_.SetVisible(visible); }

    // IGraphEvents
    void SetErrorHandler(ErrorHandler handler) override {
        core_.SetErrorHandler(std::move(handler));
    }
    bool WaitForPicture(std::int32_t timeoutMs) override { return core_.WaitForPicture(timeoutMs); }
    std::optional<QuartzTypeLib::GraphFailure> RunFailure() override { return core_.RunFailure(); }
    std::chrono::milliseconds SinceProgress() override { return core_.SinceProgress(); }
    bool MeantToRun() override { return core_.MeantToRun(); }

    // For the filter and pin objects of this graph.
    std::shared_ptr<FilterInstance> AddFilter(const FilterRecipe& recipe);
    void Connect(GstPad* out, GstPad* in) { core_.Connect(out, in); }
    void Disconnect(GstPad* pin) { core_.Disconnect(pin); }

    GstElement* Pipeline() const { return core_.Pipeline(); }
    // The renderer's newest frame, null before the first one. Any thread.
    HeldFrame NewestFrame() const { return core_.Mailbox()->Newest(); }

private:
    GstFilgraph(std::shared_ptr<const camera::ProfileStore> profiles,
                toolkit::RendererWindowFactory makeWindow);
    void Attach();

    // Destroyed in reverse order, after the destructor has halted the core: the window goes
    // before the filters and the pipeline.
    GraphCore core_;
    RendererSink sinks_;
    SnapshotSource snapshots_;
    VideoWindowHost window_;
};

}  // namespace gstplatform

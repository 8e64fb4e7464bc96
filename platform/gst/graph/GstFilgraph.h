// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The filter-graph manager on GStreamer: one object that offers IMediaControl, IBasicVideo2,
// IVideoWindow and IGraphEvents, each done by a part of its own: the graph core (pipeline,
// filters, states, bus, mailbox), the renderer's sinks, the snapshot source and the video
// window's host. GUI thread only; releasing the last reference sets the pipeline to NULL
// (joining its streaming threads), then destroys the video window and frees the rest.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/gst/graph/FilterInstance.h"
#include "platform/gst/graph/GraphCore.h"
#include "platform/gst/graph/RendererSink.h"
#include "platform/gst/graph/SnapshotSource.h"
#include "platform/gst/graph/VideoWindowHost.h"
#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/RendererWindow.h"

namespace gstplatform {

// The core and the renderer sinks, made before the parts that read them: the graph's first base.
struct GraphCoreAndSinks {
    explicit GraphCoreAndSinks(std::shared_ptr<const camera::ProfileStore> profiles)
        : graphCore_(std::move(profiles)), graphSinks_(graphCore_.Mailbox(), graphCore_.Settle()) {}
    GraphCore graphCore_;
    RendererSink graphSinks_;
};

// The snapshot source answers IBasicVideo2 and the video-window host IVideoWindow as bases of
// the graph, so every interface is the one object QueryInterface expects. Bases are destroyed in
// reverse order, after the destructor has halted the core: the window goes before the filters
// and the pipeline.
class GstFilgraph final : private GraphCoreAndSinks,
                          public QuartzTypeLib::IMediaControl,
                          public SnapshotSource,
                          public VideoWindowHost,
                          public QuartzTypeLib::IGraphEvents,
                          public std::enable_shared_from_this<GstFilgraph> {
public:
    // The graph's cameras are those `discovery` finds; cameras added to the graph start with
    // their profiles from `profiles`; the video window is made by `makeWindow` (none without
    // it).
    static std::shared_ptr<GstFilgraph> Create(std::shared_ptr<CameraDiscovery> discovery,
                                               std::shared_ptr<const camera::ProfileStore> profiles,
                                               toolkit::RendererWindowFactory makeWindow = {});
    ~GstFilgraph() override;

    // IMediaControl
    void Run() override { graphCore_.Run(); }
    void Pause() override { graphCore_.Pause(); }
    void Stop() override { graphCore_.Stop(); }
    std::int32_t GetState(std::int32_t timeoutMs) override {
        return graphCore_.GetState(timeoutMs);
    }
    // The cameras are listed once, at the first call: a graph is built right after it is made,
    // and the builder asks for the collection at every filter it adds.
    std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> RegFilterCollection() override;
    std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> RegFiltersNamed(
        const std::function<bool(const std::string& name)>& named) override;

    // IGraphEvents
    void SetErrorHandler(ErrorHandler handler) override {
        graphCore_.SetErrorHandler(std::move(handler));
    }
    bool WaitForPicture(std::int32_t timeoutMs) override {
        return graphCore_.WaitForPicture(timeoutMs);
    }
    std::optional<QuartzTypeLib::GraphFailure> RunFailure() override {
        return graphCore_.RunFailure();
    }
    std::chrono::milliseconds SinceProgress() override { return graphCore_.SinceProgress(); }
    bool MeantToRun() override { return graphCore_.MeantToRun(); }
    bool PictureSettled() override { return graphCore_.PictureSettled(); }
    bool WaitForSettledPicture(std::int32_t timeoutMs) override {
        return graphCore_.WaitForSettledPicture(timeoutMs);
    }
    void WhenPictureSettled(std::function<void()> handler) override {
        graphCore_.WhenPictureSettled(std::move(handler));
    }

    // For the filter and pin objects of this graph.
    std::shared_ptr<FilterInstance> AddFilter(const FilterRecipe& recipe);
    void Connect(GstPad* out, GstPad* in) { graphCore_.Connect(out, in); }
    void Disconnect(GstPad* pin) { graphCore_.Disconnect(pin); }

    GstElement* Pipeline() const { return graphCore_.Pipeline(); }
    // The renderer's newest frame, null before the first one. Any thread.
    HeldFrame NewestFrame() const { return graphCore_.Mailbox()->Newest(); }

private:
    GstFilgraph(std::shared_ptr<CameraDiscovery> discovery,
                std::shared_ptr<const camera::ProfileStore> profiles,
                toolkit::RendererWindowFactory makeWindow);
    void Attach();
    std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> Collection(
        std::vector<FilterRecipe> recipes);

    std::shared_ptr<CameraDiscovery> discovery_;
    std::optional<std::vector<FilterRecipe>> registered_;  // listed at the first call
};

}  // namespace gstplatform

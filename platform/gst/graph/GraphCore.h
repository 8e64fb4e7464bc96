// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The heart of a filter graph on GStreamer: a GstPipeline holding one bin per added filter, the
// connections between their pins, the state changes, the bus watch and the mailbox that carries
// the streaming threads' frames and failures to the GUI thread. It does what IMediaControl and
// IGraphEvents ask of the graph. GUI thread only.

#include <gst/gst.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gst/core/GstPtr.h"
#include "platform/gst/graph/BusWatch.h"
#include "platform/gst/graph/FilterInstance.h"
#include "platform/gst/graph/GraphMailbox.h"
#include "platform/gst/graph/SettleMonitor.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

class GraphCore {
public:
    // Cameras added to the graph start with their profiles from `profiles`.
    explicit GraphCore(std::shared_ptr<const camera::ProfileStore> profiles);
    // Frees the filters and the pipeline; Halt must have run.
    ~GraphCore();

    // Starts reading the bus. `latencyChanged` runs on the GUI thread when an element's latency
    // changed.
    void WatchBus(std::function<void()> latencyChanged);
    // Lets go of the held frame, sets the pipeline to NULL and stops reading the bus: nothing
    // streams any more. Safe to call twice.
    void Halt();

    // IMediaControl, but for the filter collection.
    void Run();
    void Pause();
    void Stop();
    std::int32_t GetState(std::int32_t timeoutMs);

    // IGraphEvents
    void SetErrorHandler(QuartzTypeLib::IGraphEvents::ErrorHandler handler);
    bool WaitForPicture(std::int32_t timeoutMs);
    std::optional<QuartzTypeLib::GraphFailure> RunFailure();
    std::chrono::milliseconds SinceProgress();
    bool MeantToRun();
    bool PictureSettled() { return settle_->Settled(); }
    bool WaitForSettledPicture(std::int32_t timeoutMs);
    void WhenPictureSettled(std::function<void()> handler);

    // A new bin of the recipe in the pipeline; only while the graph is stopped.
    std::shared_ptr<FilterInstance> AddFilter(const FilterRecipe& recipe);
    void Connect(GstPad* out, GstPad* in);
    void Disconnect(GstPad* pin);

    GstElement* Pipeline() const { return pipeline_.get(); }
    const std::vector<std::shared_ptr<FilterInstance>>& Filters() const { return filters_; }
    const std::shared_ptr<GraphMailbox>& Mailbox() const { return mailbox_; }
    const std::shared_ptr<SettleMonitor>& Settle() const { return settle_; }

private:
    bool IsStopped() const;
    void ChangeState(GstState state, const char* what);
    void ReturnHeldBuffers();

    std::shared_ptr<const camera::ProfileStore> profiles_;
    ElementPtr pipeline_;
    std::vector<std::shared_ptr<FilterInstance>> filters_;
    std::shared_ptr<GraphMailbox> mailbox_ = MakeGraphMailbox();
    std::shared_ptr<SettleMonitor> settle_ = std::make_shared<SettleMonitor>();
    std::unique_ptr<BusWatch> busWatch_;
};

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Test hooks into a running GStreamer graph: inject a failure as a camera would post it, see
// whether a frame arrived, watch that released graphs are freed.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

// Posts an error message on the graph's bus, as a failing element does, from the calling
// thread. False when `graph` is not a GStreamer graph.
bool PostTestError(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                   const std::string& message);
// The same, on the graph that holds `filter` (a control's CaptureFilter).
bool PostTestError(const std::shared_ptr<QuartzTypeLib::IFilterInfo>& filter,
                   const std::string& message);

// True once the graph's renderer holds a frame.
bool HasFrame(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph);

// True when the graph's newest frame came with a picture for the pane; false before the first
// frame and for a frame that arrived while no pane could be seen.
bool NewestFrameHasPanePicture(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph);

// Waits, without running the GUI thread's events, until the renderer receives a frame after the
// one it holds now; a delivery of it to the GUI thread is then queued. False after `timeout`.
bool WaitForNextFrame(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                      std::chrono::milliseconds timeout);

// Counts the pipelines of the graphs it was shown that still exist. Copies share the count.
class PipelineWatch {
public:
    // Watches the pipeline of a GStreamer graph; false for another graph.
    bool Watch(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph);
    int Alive() const { return alive_->load(); }

private:
    // Counted down from any thread: a pipeline's last reference may go on a streaming thread.
    std::shared_ptr<std::atomic<int>> alive_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace gstplatform

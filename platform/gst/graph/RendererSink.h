// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The renderer's side of a graph: each appsink of a "Video Renderer" makes the pane's picture of
// its samples on its own streaming thread, with a PaneRenderer of its own (a renderer keeps its
// converter and pictures for one thread), and puts the frame into the graph's mailbox. GUI
// thread, except where a member says otherwise.

#include <gst/gst.h>

#include <memory>
#include <vector>

#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/JpegFrame.h"
#include "platform/gst/frames/PaneRenderer.h"
#include "platform/gst/graph/GraphMailbox.h"
#include "platform/gst/graph/SettleMonitor.h"

namespace gstplatform {

class RendererSink {
public:
    // Frames go into `mailbox`, and to `settle` while it measures the picture's settling.
    RendererSink(std::shared_ptr<GraphMailbox> mailbox, std::shared_ptr<SettleMonitor> settle)
        : mailbox_(std::move(mailbox)), settle_(std::move(settle)) {}

    // From now on `appSink` renders its samples for the pane and puts them into the mailbox. The
    // sink holds a reference to its renderer and the mailbox until it is disposed.
    void Attach(GstElement* appSink);

    // The pane's drawing area in device pixels, for every sink and those attached later; an
    // empty size renders nothing.
    void SetPaneSize(PixelSize size);

    // Whether every sink, and those attached later, waits for each frame's time on the
    // pipeline's clock. A shown video window is paced so (pausing and running the graph again,
    // as the window's snapshot does, then resumes at once); a graph no window shows takes each
    // frame as it comes, a frame and more sooner, for the first picture and a snapshot's wait.
    // Off until a window is shown.
    void SetPacedToClock(bool paced);

private:
    std::shared_ptr<GraphMailbox> mailbox_;
    std::shared_ptr<SettleMonitor> settle_;
    std::vector<std::shared_ptr<PaneRenderer>> renderers_;
    std::vector<ElementPtr> sinks_;
    PixelSize paneSize_;
    bool pacedToClock_ = false;
};

}  // namespace gstplatform

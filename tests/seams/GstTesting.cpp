// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/seams/GstTesting.h"

#include <atomic>
#include <thread>

#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/graph/GstFilgraph.h"

namespace gstplatform {

// An empty pointer fails the cast like a graph of another kind, so it also gives false.
bool PostTestError(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                   const std::string& message) {
    auto* gstGraph = dynamic_cast<GstFilgraph*>(graph.get());
    if (!gstGraph) return false;
    GstElement* pipeline = gstGraph->Pipeline();
    ErrorPtr error(
        g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, message.c_str()));
    // The message keeps a copy of the error.
    gst_element_post_message(
        pipeline, gst_message_new_error(GST_OBJECT(pipeline), error.get(), "injected by a test"));
    return true;
}

// Finds the graph through the filter and hands it on as an IMediaControl pointer, which selects
// the overload above.
bool PostTestError(const std::shared_ptr<QuartzTypeLib::IFilterInfo>& filter,
                   const std::string& message) {
    auto* info = dynamic_cast<FilterInfo*>(filter.get());
    return info &&
           PostTestError(std::shared_ptr<QuartzTypeLib::IMediaControl>(info->Graph()), message);
}

// The answer holds for the moment of the call; a test that needs a later frame uses
// WaitForNextFrame.
bool HasFrame(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph) {
    auto* gstGraph = dynamic_cast<GstFilgraph*>(graph.get());
    return gstGraph && !gstGraph->NewestFrame().isNull();
}

bool NewestFrameHasPanePicture(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph) {
    auto* gstGraph = dynamic_cast<GstFilgraph*>(graph.get());
    return gstGraph && gstGraph->NewestFrame().pane != nullptr;
}

// Compares sample pointers and not picture contents, so a new frame that looks the same still
// counts. When no frame has come yet, the first one ends the wait.
bool WaitForNextFrame(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                      std::chrono::milliseconds timeout) {
    auto* gstGraph = dynamic_cast<GstFilgraph*>(graph.get());
    if (!gstGraph) return false;
    // Each frame is a sample of its own: a new one in the mailbox is a new frame.
    const std::shared_ptr<GstSample> held = gstGraph->NewestFrame().sample;
    // The steady clock keeps the timeout right when the system time is changed.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Holding the old sample keeps its memory in use, so a new sample cannot get the same address
    // and pass for the old one. The frame is checked before the deadline.
    while (gstGraph->NewestFrame().sample == held) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Each successful call adds one to the count, so a pipeline watched twice counts twice until it is
// finalised.
bool PipelineWatch::Watch(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph) {
    auto* gstGraph = dynamic_cast<GstFilgraph*>(graph.get());
    if (!gstGraph) return false;
    // Counted up before the callback is registered, so that the count cannot be taken down first.
    ++*alive_;
    // The weak reference holds the count until the pipeline is finalised, even past this watch.
    g_object_weak_ref(
        G_OBJECT(gstGraph->Pipeline()),
        [](gpointer data, GObject*) {
            // The callback owns this heap copy of the shared pointer. It lowers the count and then
            // deletes the copy, which may be the last holder of the counter.
            auto* alive = static_cast<std::shared_ptr<std::atomic<int>>*>(data);
            --**alive;
            delete alive;
        },
        new std::shared_ptr<std::atomic<int>>(alive_));
    return true;
}

}  // namespace gstplatform

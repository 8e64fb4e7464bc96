// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/RendererSink.h"

#include <gst/app/gstappsink.h>

namespace gstplatform {

namespace {

struct Delivery {
    std::shared_ptr<GraphMailbox> mailbox;
    std::shared_ptr<PaneRenderer> renderer;
    std::shared_ptr<SettleMonitor> settle;
};

// Streaming thread. A frame that cannot be shown is dropped, as a decoder drops a damaged one:
// a camera that sends nothing else shows no picture, which the graph reports on its own.
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer user) {
    auto& delivery = *static_cast<Delivery*>(user);
    GstSample* pulled = gst_app_sink_pull_sample(sink);
    if (!pulled) return GST_FLOW_OK;
    HeldFrame frame{std::shared_ptr<GstSample>(pulled, &gst_sample_unref), {}};
    const PaneRenderer::Outcome outcome = delivery.renderer->Render(pulled, frame.pane);
    if (outcome == PaneRenderer::Outcome::Unreadable) return GST_FLOW_OK;
    delivery.settle->Observe(pulled, frame.pane);
    // With no pane to draw on there is nothing for the GUI thread to show: the frame is only
    // kept, for a snapshot.
    if (outcome == PaneRenderer::Outcome::NoPane)
        delivery.mailbox->KeepFrame(std::move(frame));
    else
        delivery.mailbox->PutFrame(std::move(frame));
    return GST_FLOW_OK;
}

void DeleteDelivery(gpointer user) {
    delete static_cast<Delivery*>(user);
}

}  // namespace

void RendererSink::Attach(GstElement* appSink) {
    auto renderer = std::make_shared<PaneRenderer>();
    renderer->SetTargetSize(paneSize_);
    renderers_.push_back(renderer);
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = &OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appSink), &callbacks,
                               new Delivery{mailbox_, std::move(renderer), settle_},
                               &DeleteDelivery);
    g_object_set(appSink, "sync", pacedToClock_ ? TRUE : FALSE, nullptr);
    sinks_.push_back(RefElement(appSink));
}

void RendererSink::SetPacedToClock(bool paced) {
    pacedToClock_ = paced;
    for (const auto& sink : sinks_) g_object_set(sink.get(), "sync", paced ? TRUE : FALSE, nullptr);
}

void RendererSink::SetPaneSize(PixelSize size) {
    paneSize_ = size;
    for (const auto& renderer : renderers_) renderer->SetTargetSize(size);
}

}  // namespace gstplatform

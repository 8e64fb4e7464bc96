#include "platform/gst/graph/GraphMailbox.h"

#include <gst/app/gstappsink.h>

#include "platform/gst/core/GuiThread.h"

namespace gstplatform {

namespace {

struct Delivery {
    std::shared_ptr<GraphMailbox> mailbox;
    std::shared_ptr<PaneRenderer> renderer;
};

// Streaming thread. A frame that cannot be shown is dropped, as a decoder drops a damaged one:
// a camera that sends nothing else shows no picture, which the graph reports on its own.
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer user) {
    auto& delivery = *static_cast<Delivery*>(user);
    GstSample* pulled = gst_app_sink_pull_sample(sink);
    if (!pulled) return GST_FLOW_OK;
    HeldFrame frame{std::shared_ptr<GstSample>(pulled, &gst_sample_unref), {}};
    if (delivery.renderer->Render(pulled, frame.pane) == PaneRenderer::Outcome::Unreadable)
        return GST_FLOW_OK;
    delivery.mailbox->PutFrame(std::move(frame));
    return GST_FLOW_OK;
}

void DeleteDelivery(gpointer user) {
    delete static_cast<Delivery*>(user);
}

}  // namespace

std::shared_ptr<GraphMailbox> MakeGraphMailbox() {
    return std::make_shared<GraphMailbox>(&PostToGuiThread);
}

void DeliverSamples(GstElement* appSink, const std::shared_ptr<GraphMailbox>& mailbox,
                    const std::shared_ptr<PaneRenderer>& renderer) {
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = &OnNewSample;
    gst_app_sink_set_callbacks(GST_APP_SINK(appSink), &callbacks, new Delivery{mailbox, renderer},
                               &DeleteDelivery);
}

}  // namespace gstplatform

/*
 * Carries frames from an appsink into a GraphMailbox without copying pixels. DeliverSamples
 * installs OnNewSample, which pulls a sample, maps its buffer and wraps the mapping in a QImage
 * for PutFrame. The image owns the mapping from then on, and UnmapFrame ends it on whichever
 * thread drops the last copy.
 */
#include "platform/gst/GraphMailbox.h"

#include <gst/app/gstappsink.h>
#include <gst/video/video.h>

#include "platform/gst/GstLog.h"
#include "platform/gst/GstPtr.h"
#include "platform/gst/GuiThread.h"

namespace gstplatform {

namespace {

struct MappedFrame {
    GstVideoFrame frame;
};

void UnmapFrame(void* mapped) {
    auto* frame = static_cast<MappedFrame*>(mapped);
    gst_video_frame_unmap(&frame->frame);
    delete frame;
}

// Streaming thread.
GstFlowReturn OnNewSample(GstAppSink* sink, gpointer user) {
    auto& mailbox = *static_cast<std::shared_ptr<GraphMailbox>*>(user);
    SamplePtr sample(gst_app_sink_pull_sample(sink));
    // Pulling gives null at end of stream or once the sink has stopped. That is no failure, so the
    // flow stays OK, as it does for a frame that is skipped below.
    if (!sample) return GST_FLOW_OK;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample.get());
    if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample.get())) ||
        GST_VIDEO_INFO_FORMAT(&info) != GST_VIDEO_FORMAT_BGRx)
        return GST_FLOW_OK;
    // On the heap, because the mapping must outlive this call for as long as the image is used.
    auto* mapped = new MappedFrame;
    // The frame keeps its own reference to the buffer until it is unmapped.
    if (!gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ)) {
        delete mapped;
        kGraphLog.Warning("a frame could not be mapped");
        return GST_FLOW_OK;
    }
    // BGRx in memory is 0xffRRGGBB read as a 32-bit word: QImage's RGB32.
    QImage image(static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0)),
                 GST_VIDEO_FRAME_WIDTH(&mapped->frame), GST_VIDEO_FRAME_HEIGHT(&mapped->frame),
                 GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0), QImage::Format_RGB32, &UnmapFrame,
                 mapped);
    mailbox->PutFrame(std::move(image));
    return GST_FLOW_OK;
}

void DeleteMailboxReference(gpointer user) {
    delete static_cast<std::shared_ptr<GraphMailbox>*>(user);
}

}  // namespace

std::shared_ptr<GraphMailbox> MakeGraphMailbox() {
    return std::make_shared<GraphMailbox>(&PostToGuiThread);
}

void DeliverSamples(GstElement* appSink, const std::shared_ptr<GraphMailbox>& mailbox) {
    GstAppSinkCallbacks callbacks = {};
    callbacks.new_sample = &OnNewSample;
    // The sink copies the callbacks struct, so a local one will do. The heap-held shared_ptr keeps
    // the mailbox alive for the streaming thread until the sink calls DeleteMailboxReference.
    gst_app_sink_set_callbacks(GST_APP_SINK(appSink), &callbacks,
                               new std::shared_ptr<GraphMailbox>(mailbox), &DeleteMailboxReference);
}

}  // namespace gstplatform

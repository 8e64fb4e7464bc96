// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/pipewire/PipeWireSource.h"

#include "camera/FailureRules.h"
#include "camera/StartWait.h"
#include "platform/gst/core/BinParts.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/pipewire/PipeWireStartWatch.h"

namespace gstplatform {

namespace {

// WirePlumber links a stream to its target node only when their media types match, and
// pipewiresrc announces none of its own: these are what a camera application's stream says.
constexpr const char* kStreamProperties =
    "props, media.type=(string)Video, media.category=(string)Capture, "
    "media.role=(string)Camera";

// pipewiresrc renegotiates by connecting a new PipeWire stream, and does so whenever a
// RECONFIGURE event reaches it; one comes on every start, when the decoder links its output as
// the first format is set. The capsfilter has fixed the format, so that changes nothing, and one
// that meets the node's removal crashes or hangs: once PipeWire has dropped the stream,
// pipewiresrc (0.3.65) connects the new one without disconnecting the old, and libpipewire's
// listener list of the old node then leads into the new one's. Upstream of the capsfilter, on
// whatever thread sends them, these events end here.
GstPadProbeReturn DropReconfigure(GstPad*, GstPadProbeInfo* info, gpointer) {
    return GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_RECONFIGURE
               ? GST_PAD_PROBE_DROP
               : GST_PAD_PROBE_OK;
}

// Any thread: the one that noticed the node go.
void PostNodeGone(GstElement* source) {
    ErrorPtr error(g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_NOT_FOUND,
                                       "The camera's PipeWire node went away"));
    gst_element_post_message(source,
                             gst_message_new_error(GST_OBJECT(source), error.get(),
                                                   "the node was removed, or PipeWire stopped"));
}

class PipeWireSource : public CaptureSource {
public:
    PipeWireSource(const std::string& cameraName, std::shared_ptr<GstDevice> node,
                   std::string v4l2Node, ElementPtr bin, GstElement* source, GstElement* filter,
                   CameraDiscovery* discovery)
        : CaptureSource(cameraName, std::move(bin)),
          node_(std::move(node)),
          v4l2Node_(std::move(v4l2Node)),
          filter_(filter),
          startWatch_(source) {
        SetCaptureTarget(StaticPad(filter_, "src"));
        // pipewiresrc itself says nothing when its node goes: it just sends no more frames.
        if (discovery)
            removalWatch_ = discovery->WatchRemoval(
                node_, [source = std::shared_ptr<GstElement>(RefElement(source))] {
                    PostNodeGone(source.get());
                });
    }

    GstElement* ColorBalanceElement() const override { return nullptr; }
    std::string DeviceNode() const override { return v4l2Node_; }
    void RunStarting() override { startWatch_.Watch(camera::kStartWait); }

protected:
    std::vector<VideoFormat> ProbeFormats() override {
        CapsPtr caps(gst_device_get_caps(node_.get()));
        return FormatsOfReported(caps.get());
    }

    void ApplyFormat(const VideoFormat& format) override {
        CapsPtr caps = ToCaps(format);
        g_object_set(filter_, "caps", caps.get(), nullptr);
    }

private:
    std::shared_ptr<GstDevice> node_;
    std::string v4l2Node_;
    GstElement* filter_;  // owned by the bin
    std::shared_ptr<void> removalWatch_;
    PipeWireStartWatch startWatch_;
};

// The node as pipewiresrc's target: its serial, which a new node never reuses.
std::string TargetOf(GstDevice* node) {
    StructurePtr properties(gst_device_get_properties(node));
    for (const char* key : {"object.serial", "node.name"})
        if (const gchar* value =
                properties ? gst_structure_get_string(properties.get(), key) : nullptr)
            return value;
    return "";
}

}  // namespace

std::unique_ptr<CaptureSource> MakePipeWireSource(const std::string& cameraName,
                                                  const std::shared_ptr<GstDevice>& node,
                                                  const std::string& v4l2Node,
                                                  CameraDiscovery* discovery) {
    ElementPtr bin = NewBin();
    // Made here rather than by the device, which would hand pipewiresrc the provider's own
    // connection: that one closes when PipeWire hangs up, and its number may be reused.
    GstElement* source = gst_element_factory_make("pipewiresrc", nullptr);
    if (!source) return nullptr;
    gst_bin_add(GST_BIN(bin.get()), source);
    const std::string target = TargetOf(node.get());
    StructurePtr streamProperties(gst_structure_from_string(kStreamProperties, nullptr));
    // Each frame is copied out of PipeWire's memory as it arrives: that memory goes away with
    // PipeWire's connection (when PipeWire stops, say), even while a frame of it is being
    // converted downstream, which then reads unmapped memory and crashes.
    g_object_set(source, "target-object", target.c_str(), "stream-properties",
                 streamProperties.get(), "always-copy", TRUE, nullptr);
    GstElement* filter = AddElement(bin.get(), "capsfilter");
    if (!gst_element_link(source, filter)) return nullptr;
    gst_pad_add_probe(StaticPad(filter, "sink"), GST_PAD_PROBE_TYPE_EVENT_UPSTREAM,
                      &DropReconfigure, nullptr, nullptr);
    STILLFRAME_TRACE("%s is reached through PipeWire (node %s)", cameraName.c_str(),
                     target.c_str());
    return std::make_unique<PipeWireSource>(cameraName, node, v4l2Node, std::move(bin), source,
                                            filter, discovery);
}

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/CaptureSource.h"

#include <algorithm>

#include "camera/CaptureRoute.h"
#include "camera/StartFormat.h"
#include "camera/TestCamera.h"
#include "platform/gst/cameras/DeviceRecords.h"
#include "platform/gst/cameras/V4l2Access.h"
#include "platform/gst/controls/CameraControls.h"
#include "platform/gst/core/BinParts.h"
#include "platform/gst/core/GstErrors.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/pipewire/PipeWireSource.h"

namespace gstplatform {

namespace {

// By default v4l2src exports a camera's buffers as DMABUF file descriptors, and every read of a
// frame then maps its whole buffer (4 MB at 1920 x 1080) into memory and unmaps it afterwards,
// which flushes the TLBs of every core. Frames here are only read by the CPU, never handed to
// another device, so the buffers are mapped once, when the stream starts.
void MapBuffersOnce(GstElement* source) {
    // Setting a property the element lacks would log a GObject warning, so it is looked up first.
    // The value is given by name and parsed into the property's enum.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "io-mode"))
        gst_util_set_object_arg(G_OBJECT(source), "io-mode", "mmap");
}

// A camera reached through its V4L2 device: source, then capsfilter, in one bin. The filter's
// output is what the capture pad exposes, and a format is chosen by setting the filter's caps.
class V4l2Source : public CaptureSource {
public:
    V4l2Source(const std::string& cameraName, std::shared_ptr<GstDevice> device, ElementPtr bin,
               GstElement* source, GstElement* filter)
        : CaptureSource(cameraName, std::move(bin)),
          device_(std::move(device)),
          source_(source),
          filter_(filter) {
        SetCaptureTarget(StaticPad(filter_, "src"));
    }

    GstElement* ColorBalanceElement() const override { return source_; }

    std::string DeviceNode() const override {
        // g_object_get hands over a new string, which `owned` frees after the return value has
        // been copied from it.
        gchar* node = nullptr;
        g_object_get(source_, "device", &node, nullptr);
        GCharPtr owned(node);
        return node ? node : "";
    }

protected:
    std::vector<VideoFormat> ProbeFormats() override {
        CapsPtr caps(gst_device_get_caps(device_.get()));
        std::vector<VideoFormat> formats = FormatsOfReported(caps.get());
        // The source is opened only from NULL, since the probe below ends by setting it back to
        // NULL, which would stop a source in use.
        if (!formats.empty() || GST_STATE(source_) != GST_STATE_NULL) return formats;
        // The device's own list is empty: open it and ask the source.
        if (gst_element_set_state(source_, GST_STATE_READY) == GST_STATE_CHANGE_SUCCESS) {
            // In READY the device is open, so the pad can answer with what the device supports
            // instead of only its template.
            CapsPtr probed(gst_pad_query_caps(StaticPad(source_, "src"), nullptr));
            formats = FormatsOfReported(probed.get());
        }
        // Runs after a failed opening too, so the source is left in NULL and the device is
        // released.
        gst_element_set_state(source_, GST_STATE_NULL);
        return formats;
    }

    void ApplyFormat(const VideoFormat& format) override {
        CapsPtr caps = ToCaps(format);
        g_object_set(filter_, "caps", caps.get(), nullptr);
    }

private:
    std::shared_ptr<GstDevice> device_;
    GstElement* source_;  // owned by the bin
    GstElement* filter_;
};

// The built-in camera: source, capsfilter, colour balance, and a JPEG encoder at the end only
// while the format is MJPEG. The capture pad's target is whichever element is last.
class TestPatternSource : public CaptureSource {
public:
    TestPatternSource(ElementPtr bin, GstElement* source, GstElement* filter, GstElement* balance)
        : CaptureSource(kTestPatternCameraName, std::move(bin)),
          source_(source),
          filter_(filter),
          balance_(balance) {
        // A live source paces its frames by the clock and gives none while paused, as a camera
        // does.
        g_object_set(source_, "is-live", TRUE, "pattern", 0 /* SMPTE bars */, nullptr);
        SetCaptureTarget(StaticPad(balance_, "src"));
    }

    GstElement* ColorBalanceElement() const override { return balance_; }

protected:
    std::vector<VideoFormat> ProbeFormats() override {
        // MJPEG depends on jpegenc being installed, because ApplyFormat adds that element for it.
        return camera::TestCameraFormats(HasElement("jpegenc"));
    }

    void ApplyFormat(const VideoFormat& format) override {
        // MJPEG is the raw picture encoded after the colour controls, as a camera's encoder does.
        VideoFormat raw = format;
        // The filter sits before the encoder, so it must be given raw caps: for MJPEG it asks for
        // I420 with the format's other fields unchanged, and jpegenc makes the JPEG from that.
        if (format.IsMjpeg()) raw.rawFormat = "I420";
        CapsPtr caps = ToCaps(raw);
        g_object_set(filter_, "caps", caps.get(), nullptr);
        // `encoder_` tells whether the chain now ends in JPEG. Going from raw to raw, or MJPEG to
        // MJPEG, changes only the filter's caps.
        GstElement* bin = Bin();
        // A pad links to one peer: the ghost pad lets go of its target before the chain changes.
        if (format.IsMjpeg() && !encoder_) {
            SetCaptureTarget(nullptr);
            encoder_ = AddElement(bin, "jpegenc");
            if (!gst_element_link(balance_, encoder_))
                Fail(QuartzTypeLib::E_FAIL, "the test camera cannot encode MJPEG");
            // A new element starts in NULL, but the bin may already be in READY, where a format
            // change is allowed.
            gst_element_sync_state_with_parent(encoder_);
            SetCaptureTarget(StaticPad(encoder_, "src"));
        } else if (!format.IsMjpeg() && encoder_) {
            SetCaptureTarget(nullptr);
            // An element must be in NULL before it is freed. Removing it drops the bin's
            // reference, so the pointer is cleared next.
            gst_element_set_state(encoder_, GST_STATE_NULL);
            gst_bin_remove(GST_BIN(bin), encoder_);
            encoder_ = nullptr;
            SetCaptureTarget(StaticPad(balance_, "src"));
        }
    }

    std::optional<VideoFormat> DefaultFormat() override {
        return camera::TestCameraDefaultFormat(Formats());
    }

private:
    GstElement* source_;  // these are owned by the bin
    GstElement* filter_;
    GstElement* balance_;
    GstElement* encoder_ = nullptr;
};

}  // namespace

// The capture pad is made without a target, which the derived class sets once its chain exists.
// Whatever links to the bin keeps this one pad, even when the target behind it changes. Formats
// are not probed here, as the virtual probe needs the derived object.
CaptureSource::CaptureSource(std::string cameraName, ElementPtr bin)
    : cameraName_(std::move(cameraName)), bin_(std::move(bin)) {
    capturePad_ = RefPad(gst_ghost_pad_new_no_target("Capture", GST_PAD_SRC));
    gst_element_add_pad(bin_.get(), capturePad_.get());
}

void CaptureSource::SetCaptureTarget(GstPad* target) {
    gst_ghost_pad_set_target(GST_GHOST_PAD(capturePad_.get()), target);
}

// Notes when a device did report caps but none of them gave a usable format. Null, ANY and EMPTY
// caps say nothing about the device's formats, so they leave the flag false. With two probes in a
// row, the last one decides.
std::vector<VideoFormat> CaptureSource::FormatsOfReported(const GstCaps* caps) {
    std::vector<VideoFormat> formats = FormatsFromCaps(caps);
    offersNoShowableFormat_ =
        formats.empty() && caps && !gst_caps_is_any(caps) && !gst_caps_is_empty(caps);
    return formats;
}

// Probes once and keeps the answer, even an empty list: the optional tells "not asked yet" from
// "none found".
const std::vector<VideoFormat>& CaptureSource::Formats() {
    if (!formats_) formats_ = ProbeFormats();
    return *formats_;
}

// Both checks come before any change, and `format_` is set only after ApplyFormat returns, so a
// thrown failure leaves the earlier format recorded.
void CaptureSource::SetFormat(const VideoFormat& format) {
    const std::vector<VideoFormat>& offered = Formats();
    if (std::find(offered.begin(), offered.end(), format) == offered.end())
        Fail(QuartzTypeLib::E_INVALIDARG,
             cameraName_ + " does not offer the format " + format.Describe());
    // The pending state counts too: a bin on its way from READY to PAUSED still has READY as its
    // current state.
    if (GST_STATE(bin_.get()) > GST_STATE_READY || GST_STATE_PENDING(bin_.get()) > GST_STATE_READY)
        Fail(VFW_E_NOT_STOPPED, "the format of " + cameraName_ + " cannot change while it runs");
    ApplyFormat(format);
    format_ = format;
}

// Applies the remembered controls, then the starting format. The choice is made from the
// remembered format, the offered ones and the default, and ends in one of three ways; only
// negotiation leaves the filter's caps and `format_` untouched.
void CaptureSource::ApplyProfile(const camera::CameraProfile& profile) {
    ApplyRememberedControls(*this, profile.controls);
    const camera::StartFormat start =
        camera::ChooseStartFormat(profile.format, Formats(), DefaultFormat());
    if (start.rememberedNoLongerOffered)
        kSettingsLog.Warning("%s no longer offers its remembered format %s", cameraName_.c_str(),
                             profile.format->Describe().c_str());
    switch (start.source) {
        case camera::StartFormat::Source::Remembered:
            STILLFRAME_TRACE("%s starts as %s, as remembered", cameraName_.c_str(),
                             start.format->Describe().c_str());
            break;
        case camera::StartFormat::Source::Default:
            STILLFRAME_TRACE("%s starts as %s", cameraName_.c_str(),
                             start.format->Describe().c_str());
            break;
        case camera::StartFormat::Source::Negotiation:
            STILLFRAME_TRACE("%s reports no formats; its format is left to negotiation",
                             cameraName_.c_str());
            // There is no format to apply here, so this must return before `start.format` is
            // dereferenced below.
            return;
    }
    ApplyFormat(*start.format);
    format_ = start.format;
}

std::optional<VideoFormat> CaptureSource::DefaultFormat() {
    return ChooseDefaultFormat(Formats());
}

// Gathers facts step by step and lets the camera policy decide from them: the stream check and the
// question to PipeWire happen only when the policy says they matter. Null means that no route was
// chosen or the elements could not be made or linked.
std::unique_ptr<CaptureSource> CaptureSource::ForCamera(const std::string& cameraName,
                                                        CameraRoutes routes,
                                                        CameraDiscovery* discovery) {
    // Without a discovery there is nobody to ask, so PipeWire counts as asked already.
    camera::RouteFacts facts{bool(routes.v4l2), bool(routes.pipeWire), false,
                             routes.pipeWireAsked || !discovery};
    if (camera::RouteNeedsStreamCheck(facts)) {
        StructurePtr properties(gst_device_get_properties(routes.v4l2.get()));
        facts.v4l2CanStreamNow = CanStreamFrom(V4l2Identity(properties.get()).node);
    }
    if (camera::RouteNeedsPipeWire(facts)) {
        // Asking may add a node to the routes, so the facts are brought up to date before
        // ChooseRoute reads them.
        routes = discovery->WithPipeWireTwin(std::move(routes));
        facts.pipeWireAsked = true;
        facts.hasPipeWire = bool(routes.pipeWire);
    }
    // The V4L2 node behind the camera, handed to the PipeWire source. It stays empty when the
    // properties name none, as for a PipeWire node not backed by V4L2.
    std::string v4l2Node;
    if (routes.v4l2) {
        StructurePtr properties(gst_device_get_properties(routes.v4l2.get()));
        v4l2Node = V4l2Identity(properties.get()).node;
    } else if (routes.pipeWire) {
        StructurePtr properties(gst_device_get_properties(routes.pipeWire.get()));
        v4l2Node = PipeWireIdentity(properties.get()).node;
    }
    const std::optional<camera::Route> route = camera::ChooseRoute(facts);
    if (route == camera::Route::V4l2) {
        ElementPtr bin = NewBin();
        GstElement* source = gst_device_create_element(routes.v4l2.get(), nullptr);
        if (!source) return nullptr;
        MapBuffersOnce(source);
        // The bin takes ownership of the source here, so a failed link below frees both elements
        // with the bin.
        gst_bin_add(GST_BIN(bin.get()), source);
        GstElement* filter = AddElement(bin.get(), "capsfilter");
        if (!gst_element_link(source, filter)) return nullptr;
        return std::make_unique<V4l2Source>(cameraName, routes.v4l2, std::move(bin), source,
                                            filter);
    }
    // Covers an empty answer as well: with no route there is no source.
    if (route != camera::Route::PipeWire) return nullptr;
    if (facts.hasV4l2)
        STILLFRAME_TRACE("%s is busy or closed to this program; PipeWire shares it",
                         cameraName.c_str());
    return MakePipeWireSource(cameraName, routes.pipeWire, v4l2Node, discovery);
}

// Links the raw chain only; ApplyFormat adds the encoder when MJPEG is chosen. On a failed link
// the bin frees its elements.
std::unique_ptr<CaptureSource> CaptureSource::TestPattern() {
    ElementPtr bin = NewBin();
    GstElement* source = AddElement(bin.get(), "videotestsrc");
    GstElement* filter = AddElement(bin.get(), "capsfilter");
    GstElement* balance = AddElement(bin.get(), "videobalance");
    if (!gst_element_link_many(source, filter, balance, nullptr)) return nullptr;
    return std::make_unique<TestPatternSource>(std::move(bin), source, filter, balance);
}

}  // namespace gstplatform

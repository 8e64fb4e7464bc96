// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/FilterInstance.h"

#include <gst/video/video.h>

#include <algorithm>

#include "platform/gst/cameras/CameraDevices.h"
#include "platform/gst/core/BinParts.h"
#include "platform/gst/core/GstErrors.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/frames/CutFrameFilter.h"

namespace gstplatform {

namespace {

constexpr const char* kDecompressorName = "AVI Decompressor";
constexpr const char* kConverterName = "Color Space Converter";
constexpr const char* kRendererName = "Video Renderer";
// The renderer takes the camera's frames as they come, raw or JPEG, and converts only what the
// pane shows (see PaneRenderer).
constexpr const char* kRendererCaps = GST_VIDEO_CAPS_MAKE(GST_VIDEO_FORMATS_ALL) "; image/jpeg";

struct StandardFilter {
    const char* name;
    FilterKind kind;
    std::vector<const char*> elements;
};

const std::vector<StandardFilter>& StandardFilters() {
    static const std::vector<StandardFilter> filters = {
        {kDecompressorName, FilterKind::Decompressor, {"decodebin"}},
        {kConverterName, FilterKind::Converter, {"identity"}},
        {kRendererName, FilterKind::Renderer, {"appsink"}},
    };
    return filters;
}

// The decoder exposes its output only once it knows the stream; the ghost "XForm Out" follows.
void OnDecodedPad(GstElement*, GstPad* pad, gpointer ghost) {
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) return;
    if (!gst_ghost_pad_set_target(GST_GHOST_PAD(ghost), pad))
        kGraphLog.Warning("the decompressor could not expose its output pad");
}

void OnDecodedPadRemoved(GstElement*, GstPad* pad, gpointer ghost) {
    PadPtr target(gst_ghost_pad_get_target(GST_GHOST_PAD(ghost)));
    if (target.get() == pad) gst_ghost_pad_set_target(GST_GHOST_PAD(ghost), nullptr);
}

// A camera sends a damaged frame now and then (a USB hiccup): the decoder skips it rather than
// ending the stream after a few, as it would by default. A camera whose every frame is damaged
// shows no picture, which the graph reports on its own.
void OnDecoderElementAdded(GstBin*, GstElement* element, gpointer) {
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "max-errors"))
        g_object_set(element, "max-errors", -1, nullptr);
}

// The decoder stops at a compressed stream that the filters downstream take as it is: the
// renderer decodes JPEG frames itself, at the pane's size, and at full size only for a
// snapshot. Downstream of "XForm Out" is asked, so a decompressor feeding raw-only filters still
// decodes.
gboolean OnAutoplugContinue(GstElement*, GstPad*, GstCaps* caps, gpointer ghost) {
    if (gst_caps_get_size(caps) == 0 ||
        !gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg"))
        return TRUE;
    CapsPtr accepted(gst_pad_peer_query_caps(GST_PAD(ghost), caps));
    return !accepted || gst_caps_is_empty(accepted.get());
}

void UnrefPad(gpointer pad, GClosure*) {
    gst_object_unref(pad);
}

}  // namespace

namespace {

std::vector<FilterRecipe> WithStandardFilters(
    std::vector<AvailableCamera> cameras, const std::shared_ptr<CameraDiscovery>& discovery,
    const std::function<bool(const std::string&)>& named) {
    std::vector<FilterRecipe> recipes;
    for (AvailableCamera& camera : cameras) {
        const bool real = camera.routes.v4l2 || camera.routes.pipeWire;
        recipes.push_back({std::move(camera.name),
                           real ? FilterKind::Camera : FilterKind::TestPatternCamera,
                           std::move(camera.routes), real ? discovery : nullptr});
    }
    for (const StandardFilter& filter : StandardFilters()) {
        if (named && !named(filter.name)) continue;
        bool complete = true;
        for (const char* element : filter.elements) complete = complete && HasElement(element);
        if (complete) recipes.push_back({filter.name, filter.kind, {}, nullptr});
    }
    return recipes;
}

}  // namespace

std::vector<FilterRecipe> RegisteredFilters(const std::shared_ptr<CameraDiscovery>& discovery) {
    return WithStandardFilters(discovery->AvailableCameras(), discovery, {});
}

std::vector<FilterRecipe> RegisteredFiltersNamed(
    const std::shared_ptr<CameraDiscovery>& discovery,
    const std::function<bool(const std::string&)>& named) {
    // The standard filters' names are no camera's to look for.
    std::vector<AvailableCamera> cameras;
    const bool standard = std::any_of(StandardFilters().begin(), StandardFilters().end(),
                                      [&](const StandardFilter& f) { return named(f.name); });
    if (!standard) cameras = discovery->FindCameras(named);
    return WithStandardFilters(std::move(cameras), discovery, named);
}

FilterInstance::~FilterInstance() = default;

GstPad* FilterInstance::Input() const {
    for (const PadPtr& pin : pins_)
        if (GST_PAD_DIRECTION(pin.get()) == GST_PAD_SINK) return pin.get();
    return nullptr;
}

void FilterInstance::AddPin(const char* name, GstPadDirection direction, GstPad* target) {
    GstPad* ghost =
        target ? gst_ghost_pad_new(name, target) : gst_ghost_pad_new_no_target(name, direction);
    PadPtr pin = RefPad(ghost);
    gst_element_add_pad(bin_.get(), pin.get());
    pins_.push_back(std::move(pin));
}

std::shared_ptr<FilterInstance> FilterInstance::Make(const FilterRecipe& recipe,
                                                     const camera::ProfileStore& profiles) {
    std::shared_ptr<FilterInstance> filter(new FilterInstance(recipe.name, recipe.kind));
    switch (recipe.kind) {
        case FilterKind::Camera:
        case FilterKind::TestPatternCamera: {
            filter->source_ =
                recipe.kind == FilterKind::Camera
                    ? CaptureSource::ForCamera(recipe.name, recipe.routes, recipe.discovery.get())
                    : CaptureSource::TestPattern();
            if (!filter->source_)
                Fail(QuartzTypeLib::E_FAIL, "cannot make the source of " + recipe.name);
            filter->source_->ApplyProfile(profiles.Read(recipe.name));
            filter->bin_ = RefElement(filter->source_->Bin());
            filter->pins_.push_back(RefPad(filter->source_->CapturePad()));
            break;
        }
        case FilterKind::Decompressor: {
            filter->bin_ = NewBin();
            GstElement* decoder = AddElement(filter->bin_.get(), "decodebin");
            g_signal_connect(decoder, "element-added", G_CALLBACK(OnDecoderElementAdded), nullptr);
            filter->AddPin("XForm In", GST_PAD_SINK, StaticPad(decoder, "sink"));
            DropCutJpegFrames(StaticPad(decoder, "sink"));
            filter->AddPin("XForm Out", GST_PAD_SRC, nullptr);
            GstPad* out = filter->pins_.back().get();
            g_signal_connect_data(decoder, "pad-added", G_CALLBACK(OnDecodedPad),
                                  gst_object_ref(out), UnrefPad, GConnectFlags(0));
            g_signal_connect_data(decoder, "autoplug-continue", G_CALLBACK(OnAutoplugContinue),
                                  gst_object_ref(out), UnrefPad, GConnectFlags(0));
            g_signal_connect_data(decoder, "pad-removed", G_CALLBACK(OnDecodedPadRemoved),
                                  gst_object_ref(out), UnrefPad, GConnectFlags(0));
            break;
        }
        case FilterKind::Converter: {
            // The renderer converts what it shows itself, at the pane's size: frames pass
            // through here untouched, raw or compressed.
            filter->bin_ = NewBin();
            GstElement* pass = AddElement(filter->bin_.get(), "identity");
            filter->AddPin("Input", GST_PAD_SINK, StaticPad(pass, "sink"));
            filter->AddPin("XForm Out", GST_PAD_SRC, StaticPad(pass, "src"));
            break;
        }
        case FilterKind::Renderer: {
            filter->bin_ = NewBin();
            GstElement* sink = AddElement(filter->bin_.get(), "appsink");
            CapsPtr accepted(gst_caps_from_string(kRendererCaps));
            // The renderer keeps its own newest frame; the sink holds none beyond the one in
            // transit. Whether it waits for each frame's time on the clock follows the video
            // window (RendererSink::SetPacedToClock).
            g_object_set(sink, "caps", accepted.get(), "max-buffers", 1u, "drop", TRUE,
                         "enable-last-sample", FALSE, nullptr);
            filter->appSink_ = sink;
            filter->AddPin("VMR Input0", GST_PAD_SINK, StaticPad(sink, "sink"));
            break;
        }
    }
    return filter;
}

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/VideoSize.h"

#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

namespace {

using Filters = std::vector<std::shared_ptr<FilterInstance>>;

// Reads the size from the caps now set on the appsink's sink pad; nullopt while there are none, or
// when they lack an integer width or height.
std::optional<PixelSize> NegotiatedSize(const FilterInstance& renderer) {
    PadPtr sinkPad(gst_element_get_static_pad(renderer.AppSink(), "sink"));
    CapsPtr caps(gst_pad_get_current_caps(sinkPad.get()));
    int width = 0, height = 0;
    if (!caps || gst_caps_get_size(caps.get()) == 0) return std::nullopt;
    const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
    if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
        return std::nullopt;
    return PixelSize{width, height};
}

// Matches the element that owns the pad against each filter's bin; nullptr when the pad belongs to
// none of them.
std::shared_ptr<FilterInstance> FilterOfPad(const Filters& filters, GstPad* pad) {
    ElementPtr parent(gst_pad_get_parent_element(pad));
    for (const auto& filter : filters)
        if (filter->Bin() == parent.get()) return filter;
    return nullptr;
}

// Before data flows, the size is the format the camera upstream is fixed to: follow the
// connections from the renderer's input back to the capture filter.
std::optional<PixelSize> SizeUpstreamOf(const Filters& filters, GstPad* input) {
    // The bound ends the walk even if the connections form a loop: with 3 filters it makes at most
    // 4 rounds. A filter without an input ends it too.
    for (std::size_t hops = 0; input && hops <= filters.size(); ++hops) {
        PadPtr peer(gst_pad_get_peer(input));
        if (!peer) return std::nullopt;
        std::shared_ptr<FilterInstance> filter = FilterOfPad(filters, peer.get());
        if (!filter) return std::nullopt;
        if (CaptureSource* source = filter->Source()) {
            if (!source->Format()) return std::nullopt;
            return PixelSize{source->Format()->width, source->Format()->height};
        }
        // Not a camera, so the walk goes on from this filter's own input.
        input = filter->Input();
    }
    return std::nullopt;
}

}  // namespace

// A connected renderer wins over an earlier unconnected one: with A unconnected and B connected, A
// is held first, then B replaces it and the search stops. With neither connected, A stays.
std::optional<PixelSize> KnownVideoSize(const Filters& filters) {
    const FilterInstance* renderer = nullptr;
    for (const auto& filter : filters)
        if (filter->Kind() == FilterKind::Renderer) {
            PadPtr peer(gst_pad_get_peer(filter->Input()));
            if (peer || !renderer) renderer = filter.get();
            if (peer) break;
        }
    if (!renderer) return std::nullopt;
    // Negotiated caps come first; the camera's format stands in only until they exist.
    if (auto size = NegotiatedSize(*renderer)) return size;
    return SizeUpstreamOf(filters, renderer->Input());
}

}  // namespace gstplatform

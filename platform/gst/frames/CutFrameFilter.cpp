// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/CutFrameFilter.h"

#include <atomic>

#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/toolkit/OncePerSecond.h"

namespace gstplatform {

namespace {

// Some cameras pad a frame after its end-of-image marker.
constexpr gsize kEndSearch = 64;

// Each probe has its own instance, so what one pad's camera has shown never affects another's.
struct CutFrames {
    std::atomic<bool> sawEndMarker{false};
    std::atomic<unsigned> dropped{0};
    toolkit::OncePerSecond logs;  // streaming thread only
};

bool EndsWithEndMarker(GstBuffer* buffer) {
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_READ)) return true;  // nothing to judge by
    bool found = false;
    const gsize from = map.size > kEndSearch ? map.size - kEndSearch : 0;
    // Searches backwards, as the marker is normally last. With 100 bytes, `from` is 36 and `i`
    // runs from 100 down to 38, so both reads stay inside the window; with fewer than 2 bytes the
    // loop never runs and the answer is false.
    for (gsize i = map.size; !found && i >= from + 2; --i)
        found = map.data[i - 2] == 0xFF && map.data[i - 1] == 0xD9;
    gst_buffer_unmap(buffer, &map);
    return found;
}

bool IsJpeg(GstPad* pad) {
    // Read anew for each buffer, so a change of format counts at once; a pad with no caps yet is
    // not JPEG.
    CapsPtr caps(gst_pad_get_current_caps(pad));
    return caps && gst_caps_get_size(caps.get()) > 0 &&
           gst_structure_has_name(gst_caps_get_structure(caps.get(), 0), "image/jpeg");
}

GstPadProbeReturn OnBuffer(GstPad* pad, GstPadProbeInfo* info, gpointer user) {
    auto& cut = *static_cast<CutFrames*>(user);
    GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
    if (!buffer || !IsJpeg(pad)) return GST_PAD_PROBE_OK;
    if (EndsWithEndMarker(buffer)) {
        cut.sawEndMarker = true;
        return GST_PAD_PROBE_OK;
    }
    if (!cut.sawEndMarker) return GST_PAD_PROBE_OK;
    ++cut.dropped;
    // Drops between two log lines add up, and the exchange reads and restarts the count in one
    // step.
    if (cut.logs.Due())
        kCameraLog.Warning("the camera sent %u cut frames; they are not shown",
                           cut.dropped.exchange(0));
    return GST_PAD_PROBE_DROP;
}

void DeleteCutFrames(gpointer user) {
    delete static_cast<CutFrames*>(user);
}

}  // namespace

void DropCutJpegFrames(GstPad* pad) {
    // The probe owns the new CutFrames: GStreamer calls DeleteCutFrames when the probe is removed.
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &OnBuffer, new CutFrames, &DeleteCutFrames);
}

}  // namespace gstplatform

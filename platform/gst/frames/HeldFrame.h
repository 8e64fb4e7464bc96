// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The renderer's newest frame: the camera's sample as it arrived (raw or JPEG, a reference, no
// copy), kept for a snapshot, and the picture made from it for the pane, at the pane's size in
// device pixels (null while no pane is shown or the frame could not be shown).

#include <gst/gst.h>

#include <memory>

#include "platform/toolkit/BgrxPicture.h"

namespace gstplatform {

// Whether frames of these caps are JPEG images, which the renderer decodes itself.
inline bool IsJpeg(const GstCaps* caps) {
    return caps && gst_caps_get_size(caps) > 0 &&
           gst_structure_has_name(gst_caps_get_structure(caps, 0), "image/jpeg");
}

struct HeldFrame {
    std::shared_ptr<GstSample> sample;
    toolkit::SharedBgrxPicture pane;

    bool isNull() const { return !sample; }
};

}  // namespace gstplatform

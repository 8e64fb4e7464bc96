// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/CaptureFormats.h"

#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/core/GstErrors.h"

namespace gstplatform {

namespace {
// A pin of another implementation fails the cast and leaves `source` null, so `info` is not read
// in the second test. Comparing pads also turns away the other pins of a camera's graph.
CaptureSource& SourceOf(const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin) {
    auto* info = dynamic_cast<PinInfo*>(pin.get());
    CaptureSource* source = info ? info->Instance()->Source() : nullptr;
    if (!source || source->CapturePad() != info->Pad())
        Fail(QuartzTypeLib::E_NOINTERFACE, "the pin is not a camera's capture pin");
    return *source;
}
}  // namespace

// Returns a copy of the list the source keeps; the first call may have to probe the camera.
std::vector<VideoFormat> OfferedFormats(const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin) {
    return SourceOf(pin).Formats();
}

std::optional<VideoFormat> CurrentFormat(const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin) {
    return SourceOf(pin).Format();
}

// SetFormat makes the checks, for an offered format and a stopped graph.
void ChooseFormat(const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin, const VideoFormat& format) {
    SourceOf(pin).SetFormat(format);
}

}  // namespace gstplatform

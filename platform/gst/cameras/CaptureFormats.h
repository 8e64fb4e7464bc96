// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The formats a capture pin offers and the one it negotiates at its next connection, for the
// pin's property page. GUI thread. Each throws ComError(E_NOINTERFACE) for a pin that is not a
// camera's capture pin of a GStreamer graph.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gst/cameras/FormatCaps.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

std::vector<VideoFormat> OfferedFormats(const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin);

// The format the pin is fixed to (nullopt before its first connection).
std::optional<VideoFormat> CurrentFormat(const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin);

// The pin negotiates `format` from its next connection on. Throws ComError(E_INVALIDARG) for a
// format the camera does not offer and (VFW_E_NOT_STOPPED) while the graph runs.
void ChooseFormat(const std::shared_ptr<QuartzTypeLib::IPinInfo>& pin, const VideoFormat& format);

}  // namespace gstplatform

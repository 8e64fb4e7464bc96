// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The size of the video a graph's renderer shows: the size its input negotiated, or before data
// flows, the format of the camera connected upstream of it. GUI thread.

#include <memory>
#include <optional>
#include <vector>

#include "platform/gst/frames/JpegFrame.h"
#include "platform/gst/graph/FilterInstance.h"

namespace gstplatform {

// The video size of the renderer among `filters` that is connected (else the first renderer);
// nullopt when no renderer is there or its size is not known yet.
std::optional<PixelSize> KnownVideoSize(
    const std::vector<std::shared_ptr<FilterInstance>>& filters);

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// IBasicVideo2 of a GStreamer graph: the video's size, and the renderer's held frame written
// into the caller's buffer as a packed DIB, converted once at full size. GUI thread only.

#include "platform/gst/frames/PackedDib.h"
#include "platform/gst/graph/GraphCore.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

class SnapshotSource : public QuartzTypeLib::IBasicVideo2 {
public:
    // Reads the filters and the held frame of `core`, which outlives it.
    explicit SnapshotSource(const GraphCore& core) : core_(core) {}

    // The size the renderer shows; throws ComError(E_FAIL) while no renderer is connected to a
    // camera.
    std::int32_t VideoWidth() override;
    std::int32_t VideoHeight() override;
    // A held frame is returned at once, also while the graph is paused: a live graph cannot cue
    // one.
    void GetCurrentImage(std::int32_t& bufferSize, void* buffer) override;

private:
    PixelSize VideoSize() const;

    const GraphCore& core_;
    // Keeps its converter from snapshot to snapshot.
    PackedDibWriter writer_;
};

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/SnapshotSource.h"

#include "platform/gst/core/GstErrors.h"
#include "platform/gst/graph/FailureInputs.h"
#include "platform/gst/graph/VideoSize.h"

namespace gstplatform {

using QuartzTypeLib::E_FAIL;

// Takes the size from KnownVideoSize; without one, both remaining paths end in Fail, which throws,
// so a caller gets a real size or an exception.
PixelSize SnapshotSource::VideoSize() const {
    if (auto size = KnownVideoSize(core_.Filters())) return *size;
    // A camera whose formats are all unknown to the program has no size to tell: that, not the
    // size, is why the graph cannot run.
    for (const auto& filter : core_.Filters())
        if (CaptureSource* source = filter->Source(); source && source->OffersNoShowableFormat()) {
            const std::string reason =
                source->CameraName() + " offers no format that the program can show";
            // Told to the mailbox first, because Fail throws and nothing after it runs.
            core_.Mailbox()->FailedBeforeRun({CauseOfStart({.noShowableFormat = true}), reason});
            Fail(E_FAIL, reason);
        }
    Fail(E_FAIL, "the video size is not known: no renderer is connected to a camera");
}

std::int32_t SnapshotSource::VideoWidth() {
    return VideoSize().width;
}

std::int32_t SnapshotSource::VideoHeight() {
    return VideoSize().height;
}

void SnapshotSource::GetCurrentImage(std::int32_t& bufferSize, void* buffer) {
    // The size and the pixels both come from this one held frame, so a newer frame arriving
    // meanwhile cannot make them disagree.
    HeldFrame frame = core_.Mailbox()->Newest();
    if (frame.isNull()) Fail(E_FAIL, "no frame has arrived from the camera yet");
    std::optional<PixelSize> size = writer_.FrameSize(frame.sample.get());
    if (!size) Fail(E_FAIL, writer_.Error());
    // Kept in 64 bits so that the limit is checked before the narrowing to 32 bits at the end.
    std::int64_t needed = PackedDibSize(*size);
    if (needed > INT32_MAX) Fail(QuartzTypeLib::E_OUTOFMEMORY, "the frame is too large");
    // A null buffer throws before bufferSize is written, so a call without a buffer does not tell
    // the size needed.
    if (!buffer) Fail(QuartzTypeLib::E_POINTER, "no buffer for the frame");
    if (bufferSize < needed)
        Fail(QuartzTypeLib::E_OUTOFMEMORY, "the buffer of " + std::to_string(bufferSize) +
                                               " bytes cannot hold the frame of " +
                                               std::to_string(needed) + " bytes");
    if (!writer_.Write(frame.sample.get(), *size, buffer)) Fail(E_FAIL, writer_.Error());
    // Capacity on entry, bytes needed by the frame on success; each failure above leaves it
    // unchanged.
    bufferSize = std::int32_t(needed);
}

}  // namespace gstplatform

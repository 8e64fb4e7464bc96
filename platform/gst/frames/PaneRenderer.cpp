// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/PaneRenderer.h"

#include <gst/video/video.h>

#include <atomic>

#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/frames/HeldFrame.h"
#include "platform/gst/frames/YuvToBgrx.h"

namespace gstplatform {

namespace {

// Turns a camera sample into a picture of the pane's size. Render copies the target size, then
// sends the frame down a JPEG or a raw path. Both draw into a picture from FreePicture's small
// pool and set the caller's picture only on success, so a failed frame leaves the previous one in
// place. Only the target size is shared between threads under the mutex; the converters, scratch
// memory and pool belong to the rendering thread.
BgrxRows RowsOf(toolkit::BgrxPicture& picture) {
    return {picture.Bits(), picture.Stride(), {picture.Width(), picture.Height()}};
}

bool HasSize(const toolkit::BgrxPicture* picture, PixelSize size) {
    return picture && picture->Width() == size.width && picture->Height() == size.height;
}

}  // namespace

void PaneRenderer::SetTargetSize(PixelSize size) {
    std::lock_guard lock(mutex_);
    target_ = size;
}

PaneRenderer::Outcome PaneRenderer::Unreadable(const std::string& why) {
    // A camera with a bad cable sends a damaged frame now and then; one line a second is enough.
    if (complaints_.Due()) kGraphLog.Warning("a frame cannot be shown: %s", why.c_str());
    return Outcome::Unreadable;
}

// A count of 1 means that only the pool's own slot holds the picture, so nobody else can be
// reading it. The copy returned raises the count to 2, which keeps the picture from being handed
// out again until its last outside holder lets go.
PaneRenderer::Picture PaneRenderer::FreePicture(PixelSize size) {
    for (const Picture& kept : pictures_)
        if (HasSize(kept.get(), size) && kept.use_count() == 1) {
            // The last other holder let go on the GUI thread: its reads come before our writes.
            std::atomic_thread_fence(std::memory_order_acquire);
            return kept;
        }
    // With no free match the slots are replaced in turn, 0, 1, 2, 3, then 0 again, so pictures of
    // an old pane size drop out one by one. A replaced picture still on screen lives on through
    // its holder's pointer.
    Picture& replaced = pictures_[nextReplaced_];
    nextReplaced_ = (nextReplaced_ + 1) % kKeptPictures;
    replaced = toolkit::BgrxPicture::Make(size.width, size.height);
    return replaced;
}

PaneRenderer::Outcome PaneRenderer::Render(GstSample* sample, toolkit::SharedBgrxPicture& picture) {
    PixelSize target;
    {
        // Held only for the copy, so the GUI thread never waits for a conversion and the whole
        // frame is drawn for one size.
        std::lock_guard lock(mutex_);
        target = target_;
    }
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    if (!buffer || !caps) return Unreadable("it has no data or no format");
    if (IsJpeg(caps)) return RenderJpeg(buffer, target, picture);
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, caps)) return Unreadable("its format is not raw video");
    return RenderRaw(info, buffer, target, picture);
}

PaneRenderer::Outcome PaneRenderer::RenderRaw(const GstVideoInfo& info, GstBuffer* buffer,
                                              PixelSize target,
                                              toolkit::SharedBgrxPicture& picture) {
    if (target.width <= 0 || target.height <= 0) return Outcome::NoPane;
    GstVideoFrame frame;
    if (!FrameConverter::MapForReading(frame, info, buffer))
        return Unreadable("it holds fewer bytes than its format needs");
    Picture drawn = FreePicture(target);
    // The null test comes first because both converters write through the picture. GStreamer's
    // converter runs only when libyuv has declined or failed.
    const bool converted = drawn && (ConvertAndScaleWithLibyuv(frame, fullSize_, RowsOf(*drawn)) ||
                                     converter_.Convert(frame, RowsOf(*drawn)));
    // Unmapped before the result is checked, so that a failed conversion releases the buffer too.
    gst_video_frame_unmap(&frame);
    if (!converted) return Unreadable("it cannot be converted for the screen");
    picture = drawn;
    return Outcome::Rendered;
}

PaneRenderer::Outcome PaneRenderer::RenderJpeg(GstBuffer* buffer, PixelSize target,
                                               toolkit::SharedBgrxPicture& picture) {
    MappedBuffer data(buffer);
    if (!data.Mapped()) return Unreadable("it cannot be read");
    // Without a pane the header is still read, so a camera sending only damaged frames is
    // noticed whether or not its picture is shown.
    std::optional<PixelSize> full = decoder_.Size(data.Data(), data.Size());
    if (!full) return Unreadable(decoder_.Error());
    if (target.width <= 0 || target.height <= 0) return Outcome::NoPane;
    // For a 1280x720 frame and a 320x262 pane, 2 eighths give 320x180, which is too low; 3 eighths
    // give 480x270, which covers both sides.
    const int eighths = JpegDecoder::EighthsToCover(*full, target);
    const PixelSize reduced = JpegDecoder::ScaledSize(*full, eighths);
    Picture drawn = FreePicture(target);
    if (!drawn) return Unreadable("no memory for the pane's picture");
    if (reduced == target) {
        if (!decoder_.Decode(data.Data(), data.Size(), eighths, RowsOf(*drawn),
                             JpegDecoder::Quality::Preview))
            return Unreadable(decoder_.Error());
    } else {
        // The intermediate picture never leaves this class, so one is enough, and it is remade
        // only when the reduced size changes. After a failed allocation it is null, HasSize is
        // false and the next frame tries again.
        if (!HasSize(reduced_.get(), reduced))
            reduced_ = toolkit::BgrxPicture::Make(reduced.width, reduced.height);
        if (!reduced_ || !decoder_.Decode(data.Data(), data.Size(), eighths, RowsOf(*reduced_),
                                          JpegDecoder::Quality::Preview))
            return Unreadable(decoder_.Error());
        if (!converter_.Convert(RowsOf(*reduced_), RowsOf(*drawn)))
            return Unreadable("it cannot be scaled for the screen");
    }
    picture = drawn;
    return Outcome::Rendered;
}

}  // namespace gstplatform

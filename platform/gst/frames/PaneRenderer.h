// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Makes the pane's picture from the renderer's frames on the streaming thread: raw frames are
// converted by libyuv and box-scaled to the pane's size where it covers their format, else
// converted and scaled by GStreamer's video converter straight to the pane's size; JPEG frames
// are decoded by libjpeg-turbo at the smallest reduced size that covers the pane, then scaled.
// Full-size work happens only for a snapshot, elsewhere. The pane's size comes from the GUI
// thread; frames are rendered on the streaming thread.

#include <gst/gst.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gst/frames/FrameConverter.h"
#include "platform/gst/frames/JpegFrame.h"
#include "platform/toolkit/BgrxPicture.h"
#include "platform/toolkit/OncePerSecond.h"

namespace gstplatform {

// One renderer per streaming thread: it keeps its converter, decoder and pictures from frame to
// frame.
class PaneRenderer {
public:
    // Any thread: the pane's drawing area in device pixels; an empty size renders nothing.
    void SetTargetSize(PixelSize size);

    enum class Outcome { Rendered, NoPane, Unreadable };
    // Streaming thread: the pane's picture of `sample` into `picture`. Unreadable: a frame that
    // cannot be shown (a damaged JPEG, memory smaller than its caps say), logged at most once a
    // second.
    Outcome Render(GstSample* sample, toolkit::SharedBgrxPicture& picture);

private:
    using Picture = std::shared_ptr<toolkit::BgrxPicture>;

    Outcome RenderRaw(const GstVideoInfo& info, GstBuffer* buffer, PixelSize target,
                      toolkit::SharedBgrxPicture& picture);
    Outcome RenderJpeg(GstBuffer* buffer, PixelSize target, toolkit::SharedBgrxPicture& picture);
    Outcome Unreadable(const std::string& why);
    // A picture of `size` to draw into: one of the last ones made that nobody holds any more, or
    // a new one (null when there is no memory for it). Pictures are reused so the streaming thread
    // does not allocate and the GUI thread free a block of the pane's size thirty times a second.
    Picture FreePicture(PixelSize size);

    std::mutex mutex_;
    PixelSize target_;

    FrameConverter converter_{FrameConverter::Purpose::Preview};
    JpegDecoder decoder_;
    Picture reduced_;  // a JPEG frame decoded at a reduced size, reused from frame to frame
    std::vector<std::uint8_t> fullSize_;  // a raw frame converted by libyuv before it is scaled
    // The picture on screen, the one in the mailbox, one on its way and the one being made.
    static constexpr int kKeptPictures = 4;
    Picture pictures_[kKeptPictures];
    int nextReplaced_ = 0;
    toolkit::OncePerSecond complaints_;
};

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A renderer's sample offered to a frame listener (platform/quartz/CameraFrames.h). A JPEG
// frame's bytes are copied (with the standard Huffman tables where the camera left them out) the
// first time a listener asks for them, and the camera's buffer is let go then; a raw frame keeps
// its buffer until the frame goes. Any thread.

#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/quartz/CameraFrames.h"

namespace gstplatform {

class SampleFrame final : public QuartzTypeLib::ICameraFrame {
public:
    // Null when the sample is not a video frame of known size.
    static std::shared_ptr<const SampleFrame> Of(std::shared_ptr<GstSample> sample);

    std::int32_t Width() const override { return width_; }
    std::int32_t Height() const override { return height_; }
    std::span<const std::uint8_t> Jpeg() const override;
    bool WriteBgrx(std::uint8_t* pixels, std::size_t stride) const override;

private:
    SampleFrame(std::shared_ptr<GstSample> sample, bool jpeg, std::int32_t width,
                std::int32_t height)
        : sample_(std::move(sample)), jpeg_(jpeg), width_(width), height_(height) {}

    mutable std::mutex mutex_;
    mutable std::shared_ptr<GstSample> sample_;  // let go once a JPEG frame's bytes are copied
    mutable std::vector<std::uint8_t> bytes_;
    mutable bool copied_ = false;
    const bool jpeg_;
    const std::int32_t width_, height_;
};

}  // namespace gstplatform

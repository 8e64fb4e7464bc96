// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decoding a camera's JPEG frame with libjpeg-turbo into 32-bit B, G, R, X rows: at full size
// for a snapshot, or at one of libjpeg's reduced sizes (N/8 of the frame) for the pane, which
// costs a fraction of a full decode. One decoder per thread; it keeps its state between frames.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gst/frames/BgrxRows.h"

namespace gstplatform {

class JpegDecoder {
public:
    enum class Quality { Full, Preview };

    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Frames larger than this on a side are refused: no camera sends them, and a damaged header
    // must not make the preview allocate gigabytes.
    static constexpr int kLargestSide = 16384;

    // The frame's size at `eighths`/8 of its own (8: full size), as its header gives it; nullopt
    // when the header is unreadable or out of range (see Error()).
    std::optional<PixelSize> Size(const std::uint8_t* data, std::size_t bytes, int eighths = 8);

    // A frame's size at `eighths`/8 of `full`, rounded up as libjpeg rounds it.
    static PixelSize ScaledSize(PixelSize full, int eighths);

    // The smallest reduced size that still covers `target` in both directions, in eighths.
    static int EighthsToCover(PixelSize frame, PixelSize target);

    // Decodes the frame at `eighths`/8 into `rows`, whose size must be that scaled size. False on
    // a damaged frame or a size mismatch (see Error()); the rows may then be partly written.
    bool Decode(const std::uint8_t* data, std::size_t bytes, int eighths, const BgrxRows& rows,
                Quality quality);

    // libjpeg's text for the last failure.
    const std::string& Error() const { return error_; }

    // How many of libjpeg's warnings the last Decode gave (data cut short, a damaged block):
    // such a frame is decoded with grey or smeared parts, fine for the pane, not for a film.
    long Warnings() const { return warnings_; }

private:
    struct State;
    State* state_;
    std::string error_;
    long warnings_ = 0;
};

}  // namespace gstplatform

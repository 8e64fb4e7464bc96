// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The libjpeg-turbo compression of one image into an open stdio stream. libjpeg reports errors
// by longjmp, so each libjpeg run is one function that owns no C++ object and calls nothing that
// does while libjpeg may jump; rows reach it through a callback that runs between libjpeg calls.
//
// libjpeg encodes on one core. A large image is cut into horizontal strips of whole MCU rows,
// encoded side by side on the shared workers (SharedWorkers.h), and joined into one baseline JPEG
// whose restart interval is one strip: each strip's coded data starts with fresh DC predictions, as
// after a restart marker, so the strips' data, joined by restart markers, is exactly the data a
// single encoder with that restart interval writes. Every decoder reads restart markers; the file
// is a few bytes larger, and its pixels are the same as without strips.

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace gdiplus {

enum class JpegInput { Bgrx, Bgr };  // 4 bytes per pixel (the 4th ignored), or 3

struct JpegJob {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    JpegInput input = JpegInput::Bgrx;
    int quality = 75;            // 0..100, as jpeg_set_quality takes it (baseline tables)
    bool hasDensity = false;     // false: the library's default JFIF density (1:1, no unit)
    std::uint16_t xDensity = 0;  // dots per inch
    std::uint16_t yDensity = 0;
    // An EXIF block (ExifBlock.h) written as an APP1 marker right after the JFIF header; none
    // when `exifLength` is 0. At most kMaxExifBlock bytes.
    const std::uint8_t* exif = nullptr;
    std::size_t exifLength = 0;
    // Points rows[0..count) at image rows first..first+count-1, counted from the top. Must not
    // throw; `count` is at most kJpegBatch.
    void (*rowsAt)(void* context, std::uint32_t first, std::uint32_t count,
                   std::uint8_t** rows) = nullptr;
    void* context = nullptr;
    // Whether rowsAt may run on several threads at once (it only points into memory that
    // nothing changes meanwhile). Only then is the image encoded in strips.
    bool rowsFromAnyThread = false;
    // At most this many strips; 0: one per thread that shares the work.
    unsigned mostStrips = 0;
};

constexpr std::uint32_t kJpegBatch = 16;

// True when the whole image was written to `file`; otherwise `error` holds libjpeg's message.
bool EncodeJpeg(const JpegJob& job, std::FILE* file, char (&error)[200]) noexcept;

// How EncodeJpeg cuts an image of `width` x `height` into at most `most` strips: into `count`
// strips of `mcuRowsEach` MCU rows (16 pixel rows each), the last one shorter where the image
// ends; a count of 1 is one run without restart markers.
struct JpegStrips {
    unsigned count = 1;
    std::uint32_t mcuRowsEach = 0;
};
JpegStrips PlanJpegStrips(std::uint32_t width, std::uint32_t height, unsigned most);

}  // namespace gdiplus

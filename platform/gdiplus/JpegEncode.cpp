// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdiplus/JpegEncode.h"

#include <jpeglib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "platform/toolkit/SharedWorkers.h"

namespace gdiplus {

namespace {

// jpeg_set_defaults subsamples both chroma components of colour input 2 x 2: an MCU covers
// 16 x 16 pixels, and strips are cut at multiples of 16 rows.
constexpr std::uint32_t kMcuSize = 16;
// Below this many MCU rows a strip saves less than sharing it out costs.
constexpr std::uint32_t kLeastStripMcuRows = 8;
constexpr unsigned kMostStrips = 4;
// The largest restart interval the DRI marker holds, in MCUs.
constexpr std::uint32_t kMostRestartInterval = 65535;
constexpr const char* kWriteError = "Output file write error --- out of disk space?";

struct JumpingErrorManager {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char* message;
};

[[noreturn]] void JumpOut(j_common_ptr info) {
    auto* errors = reinterpret_cast<JumpingErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void KeepQuiet(j_common_ptr) {}

// Where a libjpeg run writes: an open stream, or memory that libjpeg allocates with malloc (the
// caller frees it, after a failure too).
struct Destination {
    std::FILE* file = nullptr;
    unsigned char** memory = nullptr;
    unsigned long* memorySize = nullptr;
};

// One libjpeg run over the image rows first..first+rows-1. `restartInterval` is in MCUs, 0 for
// none; `headers` writes the job's JFIF density and EXIF block, which only the first strip has.
bool RunLibjpeg(const JpegJob& job, std::uint32_t first, std::uint32_t rows,
                unsigned restartInterval, bool headers, const Destination& destination,
                char (&error)[200]) noexcept {
    static_assert(sizeof error >= JMSG_LENGTH_MAX);
    error[0] = '\0';
    jpeg_compress_struct info;
    std::memset(&info, 0, sizeof info);
    JumpingErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.output_message = KeepQuiet;
    errors.message = error;
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    if (destination.file)
        jpeg_stdio_dest(&info, destination.file);
    else
        jpeg_mem_dest(&info, destination.memory, destination.memorySize);
    info.image_width = job.width;
    info.image_height = rows;
    info.input_components = job.input == JpegInput::Bgrx ? 4 : 3;
    info.in_color_space = job.input == JpegInput::Bgrx ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job.quality, TRUE);
    info.restart_interval = restartInterval;
    info.write_JFIF_header = headers ? TRUE : FALSE;
    if (headers && job.hasDensity) {
        info.density_unit = 1;  // dots per inch
        info.X_density = job.xDensity;
        info.Y_density = job.yDensity;
    }
    jpeg_start_compress(&info, TRUE);
    if (headers && job.exifLength)
        jpeg_write_marker(&info, JPEG_APP0 + 1, job.exif, static_cast<unsigned>(job.exifLength));
    JSAMPROW batch[kJpegBatch];
    while (info.next_scanline < info.image_height) {
        JDIMENSION count = info.image_height - info.next_scanline;
        if (count > kJpegBatch) count = kJpegBatch;
        job.rowsAt(job.context, first + info.next_scanline, count, batch);
        jpeg_write_scanlines(&info, batch, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

struct Strip {
    unsigned char* data = nullptr;
    unsigned long size = 0;
    bool encoded = false;
    char error[200] = {};

    Strip() = default;
    Strip(const Strip&) = delete;
    Strip& operator=(const Strip&) = delete;
    ~Strip() { std::free(data); }
};

// The parts of a JPEG that libjpeg has just written: the offset of its frame header's height
// field, and where its coded data starts (after the scan header) and ends (at the EOI marker).
struct ScanParts {
    std::size_t heightField = 0;
    std::size_t dataStart = 0;
    std::size_t dataEnd = 0;
};

std::optional<ScanParts> FindScan(const unsigned char* data, std::size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8 || data[size - 2] != 0xFF ||
        data[size - 1] != 0xD9)
        return std::nullopt;
    ScanParts parts;
    for (std::size_t at = 2; at + 4 <= size;) {
        if (data[at] != 0xFF) return std::nullopt;
        const unsigned marker = data[at + 1];
        const std::size_t length = std::size_t{data[at + 2]} << 8 | data[at + 3];
        if (length < 2 || at + 2 + length > size - 2) return std::nullopt;
        if (marker == 0xC0) {  // baseline frame header: precision, then the height
            if (length < 8) return std::nullopt;
            parts.heightField = at + 5;
        }
        if (marker == 0xDA) {
            if (!parts.heightField) return std::nullopt;
            parts.dataStart = at + 2 + length;
            parts.dataEnd = size - 2;
            return parts;
        }
        at += 2 + length;
    }
    return std::nullopt;
}

bool WriteAll(std::FILE* file, const void* bytes, std::size_t size) {
    return std::fwrite(bytes, 1, size, file) == size;
}

// Joins encoded strips into `file`: the first strip's headers (its height made the image's) and
// coded data, then each later strip's coded data after a restart marker, then the EOI marker.
bool JoinStrips(const JpegJob& job, std::vector<Strip>& strips, std::FILE* file,
                char (&error)[200]) {
    std::vector<ScanParts> parts;
    for (const Strip& strip : strips) {
        std::optional<ScanParts> found = FindScan(strip.data, strip.size);
        if (!found) {
            std::snprintf(error, sizeof error, "libjpeg wrote a strip that cannot be joined");
            return false;
        }
        parts.push_back(*found);
    }
    unsigned char* first = strips[0].data;
    first[parts[0].heightField] = static_cast<unsigned char>(job.height >> 8);
    first[parts[0].heightField + 1] = static_cast<unsigned char>(job.height & 0xFF);
    bool written = WriteAll(file, first, parts[0].dataEnd);
    for (std::size_t k = 1; written && k < strips.size(); ++k) {
        const unsigned char restart[2] = {0xFF, static_cast<unsigned char>(0xD0 + ((k - 1) & 7))};
        written = WriteAll(file, restart, sizeof restart) &&
                  WriteAll(file, strips[k].data + parts[k].dataStart,
                           parts[k].dataEnd - parts[k].dataStart);
    }
    static const unsigned char kEnd[2] = {0xFF, 0xD9};
    written = written && WriteAll(file, kEnd, sizeof kEnd);
    if (!written) std::snprintf(error, sizeof error, "%s", kWriteError);
    return written;
}

// The image in `plan.count` strips, encoded on the shared workers and this thread, then joined.
bool EncodeInStrips(const JpegJob& job, JpegStrips plan, std::FILE* file, char (&error)[200]) {
    const std::uint32_t stripRows = plan.mcuRowsEach * kMcuSize;
    const unsigned interval = plan.mcuRowsEach * ((job.width + kMcuSize - 1) / kMcuSize);
    std::vector<Strip> strips(plan.count);
    toolkit::RunInParts(plan.count, [&](unsigned k) {
        const std::uint32_t first = k * stripRows;
        Strip& strip = strips[k];
        strip.encoded =
            RunLibjpeg(job, first, std::min(stripRows, job.height - first), k == 0 ? interval : 0,
                       k == 0, {nullptr, &strip.data, &strip.size}, strip.error);
    });
    for (const Strip& strip : strips)
        if (!strip.encoded) {
            std::snprintf(error, sizeof error, "%s", strip.error);
            return false;
        }
    return JoinStrips(job, strips, file, error);
}

}  // namespace

JpegStrips PlanJpegStrips(std::uint32_t width, std::uint32_t height, unsigned most) {
    if (most < 2 || width == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return {};
    const std::uint32_t mcuRows = (height + kMcuSize - 1) / kMcuSize;
    const unsigned count =
        std::min<std::uint32_t>({most, kMostStrips, mcuRows / kLeastStripMcuRows});
    if (count < 2) return {};
    const std::uint32_t mcuRowsEach = (mcuRows + count - 1) / count;
    const std::uint32_t mcusPerRow = (width + kMcuSize - 1) / kMcuSize;
    if (std::uint64_t{mcuRowsEach} * mcusPerRow > kMostRestartInterval) return {};
    return {count, mcuRowsEach};
}

bool EncodeJpeg(const JpegJob& job, std::FILE* file, char (&error)[200]) noexcept {
    error[0] = '\0';
    const unsigned most = job.mostStrips ? job.mostStrips : toolkit::SharedWorkParticipants();
    const JpegStrips plan =
        job.rowsFromAnyThread ? PlanJpegStrips(job.width, job.height, most) : JpegStrips{};
    if (plan.count > 1) {
        try {
            return EncodeInStrips(job, plan, file, error);
        } catch (const std::bad_alloc&) {
            // No memory for the strips: one run needs less.
        }
    }
    return RunLibjpeg(job, 0, job.height, 0, true, {file, nullptr, nullptr}, error);
}

}  // namespace gdiplus

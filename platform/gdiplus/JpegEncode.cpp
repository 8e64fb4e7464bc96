// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdiplus/JpegEncode.h"

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace gdiplus {

namespace {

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

}  // namespace

bool EncodeJpeg(const JpegJob& job, std::FILE* file, char (&error)[200]) noexcept {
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
    jpeg_stdio_dest(&info, file);
    info.image_width = job.width;
    info.image_height = job.height;
    info.input_components = job.input == JpegInput::Bgrx ? 4 : 3;
    info.in_color_space = job.input == JpegInput::Bgrx ? JCS_EXT_BGRX : JCS_EXT_BGR;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, job.quality, TRUE);
    if (job.hasDensity) {
        info.density_unit = 1;  // dots per inch
        info.X_density = job.xDensity;
        info.Y_density = job.yDensity;
    }
    jpeg_start_compress(&info, TRUE);
    if (job.exifLength)
        jpeg_write_marker(&info, JPEG_APP0 + 1, job.exif, static_cast<unsigned>(job.exifLength));
    JSAMPROW rows[kJpegBatch];
    while (info.next_scanline < info.image_height) {
        JDIMENSION count = info.image_height - info.next_scanline;
        if (count > kJpegBatch) count = kJpegBatch;
        job.rowsAt(job.context, info.next_scanline, count, rows);
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

}  // namespace gdiplus

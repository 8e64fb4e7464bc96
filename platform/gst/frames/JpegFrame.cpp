// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/frames/JpegFrame.h"

// clang-format off
#include <cstdio>   // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
// clang-format on

#include <csetjmp>

namespace gstplatform {

namespace {

struct JumpingErrors {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is a pointer to the whole
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void JumpOut(j_common_ptr info) {
    auto* errors = reinterpret_cast<JumpingErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// Warnings (extraneous bytes, a frame ended early) leave a frame libjpeg could still decode.
void KeepQuiet(j_common_ptr) {}

}  // namespace

struct JpegDecoder::State {
    jpeg_decompress_struct info;
    JumpingErrors errors;
};

JpegDecoder::JpegDecoder() : state_(new State{}) {
    state_->info.err = jpeg_std_error(&state_->errors.manager);
    state_->errors.manager.error_exit = JumpOut;
    state_->errors.manager.output_message = KeepQuiet;
    jpeg_create_decompress(&state_->info);
}

JpegDecoder::~JpegDecoder() {
    jpeg_destroy_decompress(&state_->info);
    delete state_;
}

PixelSize JpegDecoder::ScaledSize(PixelSize full, int eighths) {
    return {(full.width * eighths + 7) / 8, (full.height * eighths + 7) / 8};
}

int JpegDecoder::EighthsToCover(PixelSize frame, PixelSize target) {
    for (int eighths = 1; eighths < 8; ++eighths)
        if (frame.width * eighths >= target.width * 8 &&
            frame.height * eighths >= target.height * 8)
            return eighths;
    return 8;
}

// The steps below longjmp out of libjpeg on an error: they hold no object with a destructor
// between the setjmp and the calls that may jump.
std::optional<PixelSize> JpegDecoder::Size(const std::uint8_t* data, std::size_t bytes,
                                           int eighths) {
    jpeg_decompress_struct& info = state_->info;
    if (setjmp(state_->errors.jump)) {
        error_ = state_->errors.message;
        jpeg_abort_decompress(&info);
        return std::nullopt;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(bytes));
    jpeg_read_header(&info, TRUE);
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    jpeg_calc_output_dimensions(&info);
    PixelSize size{static_cast<int>(info.output_width), static_cast<int>(info.output_height)};
    const bool inRange = info.image_width <= kLargestSide && info.image_height <= kLargestSide;
    jpeg_abort_decompress(&info);
    if (!inRange) {
        error_ = "the frame's header gives a size beyond any camera's";
        return std::nullopt;
    }
    return size;
}

bool JpegDecoder::Decode(const std::uint8_t* data, std::size_t bytes, int eighths,
                         const BgrxRows& rows, Quality quality) {
    jpeg_decompress_struct& info = state_->info;
    warnings_ = 0;
    if (setjmp(state_->errors.jump)) {
        error_ = state_->errors.message;
        jpeg_abort_decompress(&info);
        return false;
    }
    jpeg_mem_src(&info, data, static_cast<unsigned long>(bytes));
    jpeg_read_header(&info, TRUE);
    info.scale_num = static_cast<unsigned>(eighths);
    info.scale_denom = 8;
    info.out_color_space = JCS_EXT_BGRX;
    // The pane shows a reduced picture: the faster integer transform and plain chroma
    // upsampling do not show there; a snapshot gets libjpeg's best.
    const bool preview = quality == Quality::Preview;
    info.dct_method = preview ? JDCT_IFAST : JDCT_ISLOW;
    info.do_fancy_upsampling = preview ? FALSE : TRUE;
    jpeg_calc_output_dimensions(&info);
    if (info.image_width > kLargestSide || info.image_height > kLargestSide ||
        static_cast<int>(info.output_width) != rows.size.width ||
        static_cast<int>(info.output_height) != rows.size.height) {
        error_ = "the frame's size differs from the one it was announced with";
        jpeg_abort_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row =
            rows.firstRow + rows.stride * static_cast<std::ptrdiff_t>(info.output_scanline);
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    warnings_ = state_->errors.manager.num_warnings;
    return true;
}

}  // namespace gstplatform

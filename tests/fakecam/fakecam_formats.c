// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Format negotiation. Like uvcvideo: TRY_FMT and S_FMT pick the listed size nearest to the
 * request (an unknown pixel format becomes the first one); S_FMT and S_PARM need the right to
 * stream and fail with EBUSY while this open has buffers (or streams); frame rates snap to the
 * nearest listed one. */
#define _GNU_SOURCE
#include "fakecam_formats.h"

#include <errno.h>
#include <linux/videodev2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fakecam_buffers.h"

// Returns -1 itself, so a caller can set errno and leave in a single return statement.
static int fail(int error) {
    errno = error;
    return -1;
}

static int is_video(const struct fc_open* open, uint32_t type) {
    /* A metadata node knows no video formats. */
    return type == V4L2_BUF_TYPE_VIDEO_CAPTURE && !(open->config.failures & FC_FAIL_METADATA_ONLY);
}

// Matches both dimensions exactly and accepts a NULL format, so the result of fc_config_format can
// be passed in without a check. The returned pointer points into the format's own size list.
static const struct fc_size* find_size(const struct fc_format* format, uint32_t width,
                                       uint32_t height) {
    for (unsigned i = 0; format && i < format->size_count; ++i)
        if (format->sizes[i].width == width && format->sizes[i].height == height)
            return &format->sizes[i];
    return NULL;
}

static int enum_format(const struct fc_open* open, struct v4l2_fmtdesc* out) {
    if (!is_video(open, out->type) || out->index >= open->config.format_count) return fail(EINVAL);
    uint32_t fourcc = open->config.formats[out->index].fourcc;
    // The struct carries both the request and the answer. Index and type have to be saved here
    // because the memset below wipes them along with stale bytes in the reserved fields.
    uint32_t index = out->index, type = out->type;
    memset(out, 0, sizeof *out);
    out->index = index;
    out->type = type;
    out->pixelformat = fourcc;
    // Every fourcc other than MJPEG is described as YUYV, so a third pixel format would need its
    // own branch here.
    if (fourcc == V4L2_PIX_FMT_MJPEG) {
        out->flags = V4L2_FMT_FLAG_COMPRESSED;
        snprintf((char*)out->description, sizeof out->description, "Motion-JPEG");
    } else {
        snprintf((char*)out->description, sizeof out->description, "YUYV 4:2:2");
    }
    return 0;
}

static int enum_sizes(const struct fc_open* open, struct v4l2_frmsizeenum* out) {
    // This request has no buffer type field, so is_video cannot be used and the metadata flag is
    // tested directly.
    if (open->config.failures & FC_FAIL_METADATA_ONLY) return fail(EINVAL);
    const struct fc_format* format = fc_config_format(&open->config, out->pixel_format);
    if (!format || out->index >= format->size_count) return fail(EINVAL);
    out->type = V4L2_FRMSIZE_TYPE_DISCRETE;
    out->discrete.width = format->sizes[out->index].width;
    out->discrete.height = format->sizes[out->index].height;
    return 0;
}

// Scans the whole list, so the rates may be listed in any order; an empty list gives 0.
static uint32_t highest_rate(const struct fc_size* size) {
    uint32_t highest = 0;
    for (unsigned i = 0; i < size->rate_count; ++i)
        if (size->rates[i] > highest) highest = size->rates[i];
    return highest;
}

static int enum_intervals(const struct fc_open* open, struct v4l2_frmivalenum* out) {
    if (open->config.failures & FC_FAIL_METADATA_ONLY) return fail(EINVAL);
    // The size must be a listed one: unlike TRY_FMT, nothing is rounded here. An unknown pixel
    // format ends in the same EINVAL.
    const struct fc_size* size =
        find_size(fc_config_format(&open->config, out->pixel_format), out->width, out->height);
    if (!size) return fail(EINVAL);
    switch (open->config.intervals) {
        case FC_INTERVALS_NONE:
            return fail(EINVAL);
        case FC_INTERVALS_CONTINUOUS:
            if (out->index != 0) return fail(EINVAL);
            out->type = V4L2_FRMIVAL_TYPE_CONTINUOUS;
            // Intervals are the inverse of rates, so the highest rate gives the shortest interval.
            // With rates 15 and 30 the range runs from 1/30 s to 1 s.
            out->stepwise.min = (struct v4l2_fract){1, highest_rate(size)};
            out->stepwise.max = (struct v4l2_fract){1, 1};
            out->stepwise.step = (struct v4l2_fract){1, 1};
            return 0;
        default:
            // Callers count the index up from 0 until EINVAL, which marks the end of the list.
            if (out->index >= size->rate_count) return fail(EINVAL);
            out->type = V4L2_FRMIVAL_TYPE_DISCRETE;
            out->discrete = (struct v4l2_fract){1, size->rates[out->index]};
            return 0;
    }
}

/* The listed rate nearest to `fps` (the continuous range takes any rate in it). */
static uint32_t nearest_rate(const struct fc_open* open, const struct fc_size* size, double fps) {
    if (open->config.intervals == FC_INTERVALS_CONTINUOUS) {
        uint32_t highest = highest_rate(size);
        if (fps < 1) return 1;
        // Adding 0.5 before the cast rounds to the nearest whole rate: 29.97 becomes 30.47 and
        // then 30. Values above the highest rate are cut off first, so rounding cannot pass it.
        return fps > highest ? highest : (uint32_t)(fps + 0.5);
    }
    // The first rate is read unconditionally, so a size must list at least one.
    uint32_t best = size->rates[0];
    for (unsigned i = 1; i < size->rate_count; ++i) {
        double d = size->rates[i] - fps, e = best - fps;
        // Squaring compares distances without regard to sign. For a request of 20 with 30 and 15
        // listed, 25 beats 100 and 15 is chosen; on a tie, as with 22.5, the rate listed earlier
        // stays.
        if (d * d < e * e) best = size->rates[i];
    }
    return best;
}

/* Fills `pix` with the format the camera would use for the request. */
static void choose(const struct fc_open* open, struct v4l2_pix_format* pix,
                   const struct fc_format** format_out, const struct fc_size** size_out) {
    const struct fc_format* format = fc_config_format(&open->config, pix->pixelformat);
    if (!format) format = &open->config.formats[0];
    /* uvcvideo's distance: the area the two sizes do not share. */
    const struct fc_size* best = &format->sizes[0];
    // Starting at the maximum lets the first size replace it; the strict comparison below then
    // keeps the earlier of two equally distant sizes.
    uint64_t best_distance = UINT64_MAX;
    for (unsigned i = 0; i < format->size_count; ++i) {
        // 64-bit operands keep the area products from overflowing 32 bits, since the requested
        // width and height can be any value.
        uint64_t w = format->sizes[i].width, h = format->sizes[i].height;
        uint64_t common = (w < pix->width ? w : pix->width) * (h < pix->height ? h : pix->height);
        // For a request of 800x600, 640x480 scores 307200 + 480000 - 2 * 307200 = 172800 and
        // 1280x720 scores 921600 + 480000 - 2 * 480000 = 441600, so 640x480 wins. A 0x0 request
        // shares nothing, so the smallest area wins.
        uint64_t distance = w * h + (uint64_t)pix->width * pix->height - 2 * common;
        if (distance < best_distance) {
            best_distance = distance;
            best = &format->sizes[i];
        }
    }
    // Clearing must wait until the loop has read the requested size; after it, nothing of the
    // caller's request remains.
    memset(pix, 0, sizeof *pix);
    pix->width = best->width;
    pix->height = best->height;
    pix->pixelformat = format->fourcc;
    pix->field = V4L2_FIELD_NONE;
    pix->bytesperline = fc_bytes_per_line(format->fourcc, best->width);
    pix->sizeimage = fc_size_image(format->fourcc, best->width, best->height);
    pix->colorspace = V4L2_COLORSPACE_SRGB;
    // This value tells the program that the extended fields, such as the transfer function and
    // encoding below, are valid.
    pix->priv = V4L2_PIX_FMT_PRIV_MAGIC;
    pix->xfer_func = V4L2_XFER_FUNC_SRGB;
    pix->ycbcr_enc = V4L2_YCBCR_ENC_601;
    *format_out = format;
    *size_out = best;
}

static int set_format(struct fc_open* open, struct v4l2_format* request) {
    if (!is_video(open, request->type)) return fail(EINVAL);
    /* The usual answer while another program streams the camera. */
    if (open->config.failures & FC_FAIL_BUSY_SFMT) return fail(EBUSY);
    if (fc_acquire_privileges(open)) return -1;
    // Buffer lengths come from the format's image size, so the format must stay fixed while
    // buffers exist.
    if (open->buffer_count) return fail(EBUSY);
    const struct fc_format* format;
    const struct fc_size* size;
    choose(open, &request->fmt.pix, &format, &size);
    struct fc_device* device = open->device;
    device->fourcc = format->fourcc;
    device->width = size->width;
    device->height = size->height;
    // The previous rate is carried over to the new size as closely as its list allows. A rate of 0
    // means none is set yet, and the first listed one is taken.
    device->fps = nearest_rate(open, size, device->fps ? device->fps : size->rates[0]);
    return 0;
}

static void current(struct fc_open* open, struct v4l2_pix_format* pix) {
    const struct fc_format* format;
    const struct fc_size* size;
    fc_device_current_format(open, &format, &size);
    pix->pixelformat = format->fourcc;
    pix->width = size->width;
    pix->height = size->height;
    // The current format is passed through as a request. Its own size has distance 0, so it is
    // chosen again and the call merely fills in the remaining fields.
    choose(open, pix, &format, &size);
}

static int get_parm(struct fc_open* open, struct v4l2_streamparm* parm) {
    const struct fc_format* format;
    const struct fc_size* size;
    fc_device_current_format(open, &format, &size); /* settles the rate too */
    // Only the union is cleared; the type lies outside it and survives.
    memset(&parm->parm, 0, sizeof parm->parm);
    parm->parm.capture.capability = V4L2_CAP_TIMEPERFRAME;
    parm->parm.capture.timeperframe = (struct v4l2_fract){1, open->device->fps};
    return 0;
}

static int set_parm(struct fc_open* open, struct v4l2_streamparm* parm) {
    if (fc_acquire_privileges(open)) return -1;
    // Only streaming blocks a rate change, not allocated buffers, because the rate does not affect
    // buffer sizes.
    if (open->streaming) return fail(EBUSY);
    const struct fc_format* format;
    const struct fc_size* size;
    fc_device_current_format(open, &format, &size);
    struct v4l2_fract wanted = parm->parm.capture.timeperframe;
    // A zero in either part leaves the rate unchanged and avoids dividing by zero. Otherwise the
    // interval is inverted: 1/25 s asks for 25, which becomes 30 if 15 and 30 are listed.
    if (wanted.numerator && wanted.denominator)
        open->device->fps = nearest_rate(open, size, (double)wanted.denominator / wanted.numerator);
    // Answers with the rate now in effect, which may differ from the one requested.
    return get_parm(open, parm);
}

// The rectangle is taken from the device's current format, so it changes with each S_FMT.
static void whole_frame(struct fc_open* open, struct v4l2_rect* rect) {
    const struct fc_format* format;
    const struct fc_size* size;
    fc_device_current_format(open, &format, &size);
    *rect = (struct v4l2_rect){0, 0, size->width, size->height};
}

int fc_formats_ioctl(struct fc_open* open, unsigned request, void* argument) {
    switch (request) {
        case VIDIOC_ENUM_FMT:
            return enum_format(open, argument);
        case VIDIOC_ENUM_FRAMESIZES:
            return enum_sizes(open, argument);
        case VIDIOC_ENUM_FRAMEINTERVALS:
            return enum_intervals(open, argument);
        case VIDIOC_TRY_FMT: {
            struct v4l2_format* format = argument;
            if (!is_video(open, format->type)) return fail(EINVAL);
            const struct fc_format* chosen;
            const struct fc_size* size;
            // Uses the same selection as S_FMT, so both give the same answer, but needs no
            // privileges and leaves the device unchanged.
            choose(open, &format->fmt.pix, &chosen, &size);
            return 0;
        }
        case VIDIOC_S_FMT:
            return set_format(open, argument);
        case VIDIOC_G_FMT: {
            struct v4l2_format* format = argument;
            if (!is_video(open, format->type)) return fail(EINVAL);
            current(open, &format->fmt.pix);
            return 0;
        }
        case VIDIOC_G_PARM:
        case VIDIOC_S_PARM: {
            struct v4l2_streamparm* parm = argument;
            if (!is_video(open, parm->type)) return fail(EINVAL);
            return request == VIDIOC_G_PARM ? get_parm(open, parm) : set_parm(open, parm);
        }
        case VIDIOC_CROPCAP: {
            struct v4l2_cropcap* cropcap = argument;
            if (!is_video(open, cropcap->type)) return fail(EINVAL);
            whole_frame(open, &cropcap->bounds);
            cropcap->defrect = cropcap->bounds;
            cropcap->pixelaspect = (struct v4l2_fract){1, 1};
            return 0;
        }
        case VIDIOC_G_SELECTION: {
            /* Only the capture crop's bounds and default: the camera cannot crop. */
            struct v4l2_selection* selection = argument;
            // Other targets, including the active crop rectangle, get EINVAL.
            if (!is_video(open, selection->type) ||
                (selection->target != V4L2_SEL_TGT_CROP_DEFAULT &&
                 selection->target != V4L2_SEL_TGT_CROP_BOUNDS))
                return fail(EINVAL);
            whole_frame(open, &selection->r);
            return 0;
        }
        case VIDIOC_G_CROP:
            /* The kernel asks G_SELECTION for the current crop, which the camera has not. */
            return fail(EINVAL);
        default:
            return fail(ENOTTY);
    }
}

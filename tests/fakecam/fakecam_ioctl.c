// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The ioctl entry of a fake camera: the camera's identity and inputs here, the rest routed to
 * formats, controls, buffers and streaming. Every call first looks whether the camera is still
 * plugged in; once it is gone every call fails with ENODEV, as the kernel answers for a device
 * that was unregistered. */
#define _GNU_SOURCE
#include "fakecam_ioctl.h"

#include <errno.h>
#include <linux/videodev2.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>

#include "fakecam_buffers.h"
#include "fakecam_controls.h"
#include "fakecam_formats.h"
#include "fakecam_real.h"
#include "fakecam_stream.h"

/* The kernel version uvcvideo reports, 6.1 as Debian 12 ships. */
#define REPORTED_VERSION ((6u << 16) | (1u << 8))

static int fail(int error) {
    errno = error;
    return -1;
}

static void query_capabilities(const struct fc_open* open, struct v4l2_capability* out) {
    memset(out, 0, sizeof *out);
    snprintf((char*)out->driver, sizeof out->driver, "uvcvideo");
    snprintf((char*)out->card, sizeof out->card, "%s", open->config.card);
    snprintf((char*)out->bus_info, sizeof out->bus_info, "%s", open->config.bus);
    out->version = REPORTED_VERSION;
    /* A UVC camera has a video node and a metadata node; `capabilities` covers both. */
    uint32_t video = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    uint32_t meta = V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING | V4L2_CAP_EXT_PIX_FORMAT;
    out->device_caps = open->config.failures & FC_FAIL_METADATA_ONLY ? meta : video;
    out->capabilities = video | meta | V4L2_CAP_DEVICE_CAPS;
}

static int enum_input(const struct fc_open* open, struct v4l2_input* input) {
    if (input->index != 0 || (open->config.failures & FC_FAIL_METADATA_ONLY)) return fail(EINVAL);
    memset(input, 0, sizeof *input);
    snprintf((char*)input->name, sizeof input->name, "Camera 1");
    input->type = V4L2_INPUT_TYPE_CAMERA;
    return 0;
}

static int identity_ioctl(struct fc_open* open, unsigned request, void* argument) {
    switch (request) {
        case VIDIOC_QUERYCAP:
            query_capabilities(open, argument);
            return 0;
        case VIDIOC_ENUMINPUT:
            return enum_input(open, argument);
        case VIDIOC_G_INPUT:
            *(int*)argument = 0;
            return 0;
        case VIDIOC_S_INPUT:
            if (fc_acquire_privileges(open)) return -1;
            return *(int*)argument == 0 ? 0 : fail(EINVAL);
        case VIDIOC_G_PRIORITY:
            *(enum v4l2_priority*)argument = V4L2_PRIORITY_DEFAULT;
            return 0;
        case VIDIOC_S_PRIORITY:
            return 0;
        case VIDIOC_SUBSCRIBE_EVENT:
            /* No events: neither source changes nor control changes are reported. */
            return fail(EINVAL);
        case VIDIOC_UNSUBSCRIBE_EVENT:
            return 0;
        case VIDIOC_DQEVENT:
            return fail(ENOENT);
        default:
            return fail(ENOTTY);
    }
}

/* Which part answers which request; everything else is ENOTTY, as for a driver without it. */
static int route(struct fc_open* open, int fd, unsigned request, void* argument) {
    switch (request) {
        case VIDIOC_QUERYCAP:
        case VIDIOC_ENUMINPUT:
        case VIDIOC_G_INPUT:
        case VIDIOC_S_INPUT:
        case VIDIOC_G_PRIORITY:
        case VIDIOC_S_PRIORITY:
        case VIDIOC_SUBSCRIBE_EVENT:
        case VIDIOC_UNSUBSCRIBE_EVENT:
        case VIDIOC_DQEVENT:
            return identity_ioctl(open, request, argument);
        case VIDIOC_ENUM_FMT:
        case VIDIOC_ENUM_FRAMESIZES:
        case VIDIOC_ENUM_FRAMEINTERVALS:
        case VIDIOC_TRY_FMT:
        case VIDIOC_S_FMT:
        case VIDIOC_G_FMT:
        case VIDIOC_G_PARM:
        case VIDIOC_S_PARM:
        case VIDIOC_CROPCAP:
        case VIDIOC_G_SELECTION:
        case VIDIOC_G_CROP:
            return fc_formats_ioctl(open, request, argument);
        case VIDIOC_QUERYCTRL:
        case VIDIOC_QUERY_EXT_CTRL:
        case VIDIOC_QUERYMENU:
        case VIDIOC_G_CTRL:
        case VIDIOC_S_CTRL:
        case VIDIOC_G_EXT_CTRLS:
        case VIDIOC_S_EXT_CTRLS:
        case VIDIOC_TRY_EXT_CTRLS:
            return fc_controls_ioctl(open->device, request, argument);
        case VIDIOC_REQBUFS:
        case VIDIOC_CREATE_BUFS:
        case VIDIOC_QUERYBUF:
        case VIDIOC_QBUF:
        case VIDIOC_DQBUF:
        case VIDIOC_EXPBUF:
            return fc_buffers_ioctl(open, fd, request, argument);
        case VIDIOC_STREAMON:
        case VIDIOC_STREAMOFF:
            return fc_stream_ioctl(open, fd, request, argument);
        default:
            return fail(ENOTTY);
    }
}

int fc_ioctl(struct fc_open* open, int fd, unsigned request, void* argument) {
    /* The kernel serves these for any file before the driver sees them. */
    if (request == FIONBIO || request == FIOCLEX || request == FIONCLEX || request == FIOASYNC)
        return fc_real_ioctl(fd, request, argument);
    if (!argument) return fail(EFAULT);

    struct fc_device* device = open->device;
    pthread_mutex_lock(&device->lock);
    int result =
        fc_device_check(device) || open->gone ? fail(ENODEV) : route(open, fd, request, argument);
    int error = errno;
    pthread_mutex_unlock(&device->lock);
    errno = error;
    return result;
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Streaming: VIDIOC_STREAMON starts a frame thread for the open ("fakecam-frames", so that
 * measurements can leave it out), which makes frames at the negotiated rate into the queued
 * buffers; VIDIOC_STREAMOFF stops it and hands every buffer back to the program. */
#ifndef FAKECAM_STREAM_H
#define FAKECAM_STREAM_H

#include "fakecam_device.h"

/* VIDIOC_STREAMON and STREAMOFF on fd `fd`. Device lock held. Returns 0, or -1 with errno;
 * ENOTTY for other requests. */
int fc_stream_ioctl(struct fc_open* open, int fd, unsigned request, void* argument);

/* Stops the frame thread, if any, and returns all buffers to the program. Called with the
 * device lock held, which it lets go while it waits for the thread. */
void fc_stream_stop(struct fc_open* open);

#endif

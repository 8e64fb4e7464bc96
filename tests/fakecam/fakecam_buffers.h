// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The buffer queue of a streaming open, as the kernel's videobuf2 keeps it for uvcvideo:
 * memory-mapped buffers (memfds, so they can also be exported as DMABUF fds), queued by the
 * program, filled by the frame thread, dequeued in the order they were filled. */
#ifndef FAKECAM_BUFFERS_H
#define FAKECAM_BUFFERS_H

#include <stddef.h>
#include <sys/types.h>

#include "fakecam_device.h"

/* VIDIOC_REQBUFS, CREATE_BUFS, QUERYBUF, QBUF, DQBUF, EXPBUF on the open's fd `fd`. Device lock
 * held. Returns 0, or -1 with errno; ENOTTY for other requests. */
int fc_buffers_ioctl(struct fc_open* open, int fd, unsigned request, void* argument);

/* mmap() of a buffer by the offset QUERYBUF gave. Device lock held. */
void* fc_buffers_mmap(struct fc_open* open, void* address, size_t length, int protection, int flags,
                      off_t offset);

/* Frees every buffer; mappings and exported fds the program holds stay valid. */
void fc_buffers_free(struct fc_open* open);

/* DMA_BUF_IOCTL_SYNC on an exported buffer fd, which a memfd itself does not know. Returns 0,
 * or -1 with errno ENOTTY when `fd` is not one of the fake's buffers. */
int fc_buffers_sync(int fd, void* argument);

/* The byte sizes of a frame of the format. */
unsigned fc_bytes_per_line(unsigned fourcc, unsigned width);
unsigned fc_size_image(unsigned fourcc, unsigned width, unsigned height);

static inline void fc_ring_push(struct fc_ring* ring, unsigned item) {
    ring->items[(ring->head + ring->count++) % FC_MAX_BUFFERS] = item;
}
static inline unsigned fc_ring_pop(struct fc_ring* ring) {
    unsigned item = ring->items[ring->head];
    ring->head = (ring->head + 1) % FC_MAX_BUFFERS;
    ring->count--;
    return item;
}

#endif

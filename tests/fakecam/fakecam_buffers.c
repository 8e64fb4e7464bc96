// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Buffer ioctls and mapping. Error codes follow videobuf2 and uvcvideo: a call that needs the
 * right to stream fails with EBUSY from any other open. */
#define _GNU_SOURCE
#include "fakecam_buffers.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/dma-buf.h>
#include <linux/videodev2.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fakecam_real.h"

// Keeps a V4L2 capture queue in user space, with one memfd per buffer mapped into this process.
// REQBUFS and CREATE_BUFS make the buffers, QBUF puts an index on the queued ring, and DQBUF takes
// one from the done ring, waiting for it if need be. The program reaches the same memory by
// mapping a buffer's offset or by exporting its descriptor. All of this state lives in the
// fc_open, and the device lock must be held around a DQBUF. The memfd name is also how
// fc_buffers_sync recognises a buffer.
#define BUFFER_NAME "fakecam-buffer"

/* What REQBUFS and CREATE_BUFS report: the kernel's queue frees buffers that are still mapped
 * when the program asks for zero ("orphaned"); memory-mapped buffers, exportable. */
static const uint32_t kCapabilities =
    V4L2_BUF_CAP_SUPPORTS_MMAP | V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS;

// Lets a handler set errno and return the -1 of a failed ioctl in one statement.
static int fail(int error) {
    errno = error;
    return -1;
}

unsigned fc_bytes_per_line(unsigned fourcc, unsigned width) {
    // YUYV takes two bytes per pixel, so 640 pixels give 1280. Other formats have no fixed row
    // length and report 0.
    return fourcc == V4L2_PIX_FMT_YUYV ? width * 2 : 0;
}

/* Compressed frames get the raw frame's size, as most webcams announce. */
unsigned fc_size_image(unsigned fourcc, unsigned width, unsigned height) {
    (void)fourcc;
    return width * height * 2;
}

static size_t page_align(size_t size) {
    size_t page = (size_t)sysconf(_SC_PAGESIZE);
    // Rounds up to whole pages: with 4096 byte pages a 320x240 frame of 153600 bytes becomes
    // 155648, while 614400 is already 150 pages and stays.
    return (size + page - 1) / page * page;
}

void fc_buffers_free(struct fc_open* open) {
    for (unsigned i = 0; i < open->buffer_count; ++i) {
        struct fc_buffer* buffer = &open->buffers[i];
        // This drops only the fake's own mapping and descriptor. The memory lives on while the
        // program still maps it or holds an exported descriptor, which is what the orphaned
        // capability promises.
        munmap(buffer->pixels, buffer->mapped);
        fc_real_close(buffer->memfd);
    }
    open->buffer_count = 0;
    // The rings hold indexes into the buffers just freed, so they must be emptied along with them.
    open->queued.count = open->done.count = 0;
}

/* Adds `count` buffers of `length` bytes; returns how many it could make. */
static unsigned allocate(struct fc_open* open, unsigned count, uint32_t length) {
    unsigned made = 0;
    while (made < count && open->buffer_count < FC_MAX_BUFFERS) {
        struct fc_buffer* buffer = &open->buffers[open->buffer_count];
        memset(buffer, 0, sizeof *buffer);
        buffer->length = length;
        buffer->mapped = page_align(length);
        buffer->offset = 0;
        // Offsets are running sums of the page-aligned sizes, which makes them distinct and valid
        // for mmap: three buffers of 614400 bytes get 0, 614400 and 1228800. They only identify a
        // buffer, since each memfd is mapped from its own start.
        if (open->buffer_count) {
            const struct fc_buffer* previous = buffer - 1;
            buffer->offset = previous->offset + (uint32_t)previous->mapped;
        }
        buffer->memfd = memfd_create(BUFFER_NAME, MFD_CLOEXEC);
        if (buffer->memfd < 0) break;
        if (ftruncate(buffer->memfd, (off_t)buffer->mapped) != 0 ||
            (buffer->pixels = fc_real_mmap(NULL, buffer->mapped, PROT_READ | PROT_WRITE, MAP_SHARED,
                                           buffer->memfd, 0)) == MAP_FAILED) {
            fc_real_close(buffer->memfd);
            break;
        }
        // Counted only once the memfd and the mapping both exist, so a failed attempt leaves no
        // half-made buffer for fc_buffers_free to release.
        open->buffer_count++;
        made++;
    }
    return made;
}

static uint32_t current_size_image(struct fc_open* open) {
    const struct fc_format* format;
    const struct fc_size* size;
    fc_device_current_format(open, &format, &size);
    return fc_size_image(format->fourcc, size->width, size->height);
}

static int request_buffers(struct fc_open* open, struct v4l2_requestbuffers* request) {
    if (request->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    if (fc_acquire_privileges(open)) return -1;
    if (request->memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
    // Must come before the free below, which would otherwise unmap buffers that are in use by a
    // running stream.
    if (open->streaming) return fail(EBUSY);
    fc_buffers_free(open);
    request->capabilities = kCapabilities;
    request->flags = 0;
    if (request->count == 0) {
        /* Giving the buffers back gives up the right to stream. */
        fc_dismiss_privileges(open);
        return 0;
    }
    // The count is capped and then replaced by the number really made, so the program has to read
    // it back. Only a result of zero is an error.
    unsigned wanted = request->count < FC_MAX_BUFFERS ? request->count : FC_MAX_BUFFERS;
    request->count = allocate(open, wanted, current_size_image(open));
    if (request->count == 0) return fail(ENOMEM);
    return 0;
}

static int create_buffers(struct fc_open* open, struct v4l2_create_buffers* create) {
    if (create->format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    if (fc_acquire_privileges(open)) return -1;
    if (create->memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
    create->capabilities = kCapabilities;
    create->flags = 0;
    // New buffers follow the existing ones: with four present, a request for two reports index 4
    // and adds 4 and 5. A count of zero allocates nothing and just returns the index and
    // capabilities.
    create->index = open->buffer_count;
    if (create->count == 0) return 0;
    uint32_t needed = current_size_image(open);
    // Larger buffers than the current format needs are accepted, smaller ones could not hold a
    // frame.
    if (create->format.fmt.pix.sizeimage < needed) return fail(EINVAL);
    if (open->buffer_count == FC_MAX_BUFFERS) return fail(ENOBUFS);
    create->count = allocate(open, create->count, create->format.fmt.pix.sizeimage);
    return create->count ? 0 : fail(ENOMEM);
}

static void describe(const struct fc_open* open, unsigned index, struct v4l2_buffer* out) {
    const struct fc_buffer* buffer = &open->buffers[index];
    // Clears what the program passed in. Callers may pass the request's own index because it was
    // copied into the parameter before this.
    memset(out, 0, sizeof *out);
    out->index = index;
    out->type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    out->memory = V4L2_MEMORY_MMAP;
    out->length = buffer->length;
    out->m.offset = buffer->offset;
    out->bytesused = buffer->bytesused;
    out->field = V4L2_FIELD_NONE;
    out->timestamp = buffer->timestamp;
    out->sequence = buffer->sequence;
    out->flags = buffer->flags | V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC | V4L2_BUF_FLAG_TSTAMP_SRC_SOE;
    // A buffer being filled still counts as queued for the program.
    if (buffer->state == FC_BUFFER_QUEUED || buffer->state == FC_BUFFER_ACTIVE)
        out->flags |= V4L2_BUF_FLAG_QUEUED;
    if (buffer->state == FC_BUFFER_DONE) out->flags |= V4L2_BUF_FLAG_DONE;
}

static int check_buffer(const struct fc_open* open, const struct v4l2_buffer* buffer) {
    // Tested before the arguments, so another open gets EBUSY even for a malformed request.
    if (!fc_has_privileges(open)) return fail(EBUSY);
    if (buffer->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    return 0;
}

static int queue(struct fc_open* open, struct v4l2_buffer* request) {
    if (check_buffer(open, request)) return -1;
    if (request->memory != V4L2_MEMORY_MMAP || request->index >= open->buffer_count)
        return fail(EINVAL);
    struct fc_buffer* buffer = &open->buffers[request->index];
    // Refusing a buffer that is not in the program's hands keeps an index from being queued twice.
    if (buffer->state != FC_BUFFER_DEQUEUED) return fail(EINVAL);
    buffer->state = FC_BUFFER_QUEUED;
    buffer->flags = 0;
    buffer->bytesused = 0;
    fc_ring_push(&open->queued, request->index);
    describe(open, request->index, request);
    return 0;
}

static int dequeue(struct fc_open* open, int fd, struct v4l2_buffer* request) {
    if (check_buffer(open, request)) return -1;
    if (request->memory != V4L2_MEMORY_MMAP) return fail(EINVAL);
    // Checked again after every wake-up, since a condition wait may return without a frame or
    // because streaming stopped, which then gives EINVAL.
    while (open->done.count == 0) {
        if (!open->streaming) return fail(EINVAL);
        // The flag is read from the descriptor on each pass, so a later change by fcntl takes
        // effect.
        if (fc_real_fcntl(fd, F_GETFL, 0) & O_NONBLOCK) return fail(EAGAIN);
        // Needs the device lock held by the caller. The wait releases it while sleeping, so other
        // threads can finish a frame or stop the stream.
        pthread_cond_wait(&open->wake, &open->device->lock);
        /* The queue of an unplugged camera is cancelled under a waiting DQBUF. */
        if (open->gone) return fail(EIO);
    }
    unsigned index = fc_ring_pop(&open->done);
    char byte;
    // The descriptor is a socket, and poll reports it readable while bytes remain, so one byte is
    // taken along with the frame. MSG_DONTWAIT keeps this from blocking under the lock when there
    // is none.
    recv(fd, &byte, 1, MSG_DONTWAIT);
    open->buffers[index].state = FC_BUFFER_DEQUEUED;
    describe(open, index, request);
    return 0;
}

static int export_buffer(struct fc_open* open, struct v4l2_exportbuffer* request) {
    if (!fc_has_privileges(open)) return fail(EBUSY);
    if (request->type != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    if (request->flags & ~(O_CLOEXEC | O_ACCMODE)) return fail(EINVAL);
    if (request->index >= open->buffer_count || request->plane != 0) return fail(EINVAL);
    int command = request->flags & O_CLOEXEC ? F_DUPFD_CLOEXEC : F_DUPFD;
    // The duplicate refers to the same memory as the buffer. It belongs to the program, which has
    // to close it, and it outlasts fc_buffers_free.
    int fd = fc_real_fcntl(open->buffers[request->index].memfd, command, 0);
    if (fd < 0) return -1;
    request->fd = fd;
    return 0;
}

int fc_buffers_ioctl(struct fc_open* open, int fd, unsigned request, void* argument) {
    switch (request) {
        case VIDIOC_REQBUFS:
            return request_buffers(open, argument);
        case VIDIOC_CREATE_BUFS:
            return create_buffers(open, argument);
        case VIDIOC_QUERYBUF: {
            struct v4l2_buffer* buffer = argument;
            if (check_buffer(open, buffer)) return -1;
            if (buffer->index >= open->buffer_count) return fail(EINVAL);
            describe(open, buffer->index, buffer);
            return 0;
        }
        case VIDIOC_QBUF:
            return queue(open, argument);
        case VIDIOC_DQBUF:
            return dequeue(open, fd, argument);
        case VIDIOC_EXPBUF:
            return export_buffer(open, argument);
        default:
            return fail(ENOTTY);
    }
}

void* fc_buffers_mmap(struct fc_open* open, void* address, size_t length, int protection, int flags,
                      off_t offset) {
    /* As videobuf2: shared, readable mappings of one whole buffer, found by its offset. */
    if (!(flags & MAP_SHARED) || !(protection & PROT_READ)) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    for (unsigned i = 0; i < open->buffer_count; ++i) {
        const struct fc_buffer* buffer = &open->buffers[i];
        // Only the exact start of a buffer matches. The length may reach into the page padding, up
        // to the mapped size.
        if ((off_t)buffer->offset != offset) continue;
        if (length == 0 || length > buffer->mapped) break;
        return fc_real_mmap(address, length, protection, flags, buffer->memfd, 0);
    }
    errno = EINVAL;
    return MAP_FAILED;
}

int fc_buffers_sync(int fd, void* argument) {
    char link[64], target[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t length = readlink(link, target, sizeof target - 1);
    static const char kPrefix[] = "/memfd:" BUFFER_NAME;
    // The link reads "/memfd:fakecam-buffer" with a suffix, so only the first 21 characters are
    // compared, without the terminating zero that sizeof counts. A failed readlink gives -1 and
    // ends here too.
    if (length < (ssize_t)sizeof kPrefix - 1 || memcmp(target, kPrefix, sizeof kPrefix - 1))
        return fail(ENOTTY);
    const struct dma_buf_sync* sync = argument;
    // At least one of read and write must be set, and no unknown bits. Nothing is left to do after
    // that, as the pixels are ordinary shared memory.
    if ((sync->flags & ~DMA_BUF_SYNC_VALID_FLAGS_MASK) || !(sync->flags & DMA_BUF_SYNC_RW))
        return fail(EINVAL);
    return 0;
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The frame thread of a streaming open. */
#define _GNU_SOURCE
#include "fakecam_stream.h"

#include <errno.h>
#include <linux/videodev2.h>
#include <stdint.h>
#include <sys/socket.h>
#include <time.h>

#include "fakecam_buffers.h"
#include "fakecam_picture.h"

static int fail(int error) {
    errno = error;
    return -1;
}

static int64_t now_ns(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

static struct timespec to_timespec(int64_t ns) {
    struct timespec time = {(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
    return time;
}

/* With the lock held: takes the next queued buffer, or none if the program has queued none (the
 * frame is then lost, as on a real camera). */
static int take_buffer(struct fc_open* open) {
    if (!open->queued.count) return -1;
    unsigned index = fc_ring_pop(&open->queued);
    open->buffers[index].state = FC_BUFFER_ACTIVE;
    return (int)index;
}

/* With the lock held: hands a filled buffer to the program and makes its fd readable. */
static void finish_buffer(struct fc_open* open, unsigned index) {
    open->buffers[index].state = FC_BUFFER_DONE;
    fc_ring_push(&open->done, index);
    send(open->device_end, "f", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    pthread_cond_broadcast(&open->wake);
}

/* How bright the `delivered`-th frame of a stream is: black first frames, then a linear ramp up
 * to the full picture, as a sensor's automatic exposure brings it up after a start. */
static unsigned brightness_level(const struct fc_config* config, unsigned long delivered) {
    if (delivered < config->black_frames) return 0;
    unsigned long into_ramp = delivered - config->black_frames;
    if (into_ramp >= config->ramp_frames) return FC_LEVEL_FULL;
    return (unsigned)((into_ramp + 1) * FC_LEVEL_FULL / ((unsigned long)config->ramp_frames + 1));
}

/* With the lock held: the automatic exposure, white balance and gain (those whose automatic mode
 * is on) wait through the black frames at their start, move through the ramp and the adjustment
 * after it, and rest from then on. A camera with neither leaves its controls alone. */
static void adjust_controls(struct fc_device* device, const struct fc_config* config,
                            unsigned long delivered) {
    unsigned long steps = (unsigned long)config->ramp_frames + config->adjust_frames;
    if (!steps || delivered >= config->black_frames + steps) return;
    unsigned long done =
        delivered < config->black_frames ? 0 : delivered - config->black_frames + 1;
    fc_controls_adjust(device, done, steps);
}

static void* make_frames(void* argument) {
    struct fc_open* open = argument;
    struct fc_device* device = open->device;
    const struct fc_config* config = &open->config;
    pthread_setname_np(pthread_self(), "fakecam-frames");

    pthread_mutex_lock(&device->lock);
    const struct fc_format* format;
    const struct fc_size* size;
    fc_device_current_format(open, &format, &size);
    uint32_t fourcc = format->fourcc;
    unsigned width = size->width, height = size->height;
    int64_t interval = 1000000000 / open->stream_fps;
    pthread_mutex_unlock(&device->lock);

    struct fc_pictures* pictures = fc_pictures_new(config, fourcc, width, height);

    pthread_mutex_lock(&device->lock);
    int64_t next =
        now_ns() + (config->first_frame_ms ? config->first_frame_ms * INT64_C(1000000) : interval);
    while (!open->stop && !open->gone) {
        struct timespec deadline = to_timespec(next);
        pthread_cond_timedwait(&open->wake, &device->lock, &deadline);
        if (open->stop || open->gone) break;
        int64_t now = now_ns();
        if (now < next) continue;
        /* A late tick is not caught up with a burst of frames. */
        next += interval;
        if (next <= now) next = now + interval;
        if (fc_device_check(device)) break;
        /* Out between two frames, after the last one could be dequeued. */
        if (config->unplug_after && open->delivered >= config->unplug_after) {
            fc_device_unplug_self(device, config->replug_ms);
            break;
        }

        uint32_t sequence = open->sequence++;
        if (config->failures & FC_FAIL_SILENT) continue;
        int index = take_buffer(open);
        if (index < 0) continue;
        unsigned long delivered = open->delivered++;
        unsigned level = brightness_level(config, delivered);
        adjust_controls(device, config, delivered);
        int corrupt = config->corrupt_every && (delivered + 1) % config->corrupt_every == 0;
        struct fc_buffer* buffer = &open->buffers[index];

        /* The buffer is the thread's while active: draw without holding up the program. */
        pthread_mutex_unlock(&device->lock);
        size_t used = fc_pictures_draw(pictures, sequence, level, buffer->pixels, buffer->length);
        pthread_mutex_lock(&device->lock);
        if (open->stop || open->gone) break;

        buffer->flags = 0;
        if (corrupt && (config->corrupt_kind & FC_CORRUPT_SHORT)) used /= 2;
        if (corrupt && (config->corrupt_kind & FC_CORRUPT_ERROR_FLAG))
            buffer->flags = V4L2_BUF_FLAG_ERROR;
        buffer->bytesused = (uint32_t)used;
        buffer->sequence = sequence;
        buffer->timestamp.tv_sec = (time_t)(now / 1000000000);
        buffer->timestamp.tv_usec = (suseconds_t)(now % 1000000000 / 1000);
        finish_buffer(open, (unsigned)index);
    }
    pthread_mutex_unlock(&device->lock);
    fc_pictures_free(pictures);
    return NULL;
}

void fc_stream_stop(struct fc_open* open) {
    if (open->thread_started) {
        open->stop = 1;
        pthread_cond_broadcast(&open->wake);
        pthread_mutex_unlock(&open->device->lock);
        pthread_join(open->thread, NULL);
        pthread_mutex_lock(&open->device->lock);
        open->thread_started = 0;
    }
    open->streaming = 0;
    for (unsigned i = 0; i < open->buffer_count; ++i) open->buffers[i].state = FC_BUFFER_DEQUEUED;
    open->queued.count = open->done.count = 0;
    /* Wake a DQBUF waiting on another thread: there is nothing more to wait for. */
    pthread_cond_broadcast(&open->wake);
}

static int stream_on(struct fc_open* open) {
    if (open->streaming) return 0;
    if (!open->buffer_count) return fail(EINVAL);
    /* What uvcvideo answers when no USB alternate setting has the bandwidth. */
    if (open->config.failures & FC_FAIL_STREAMON_ENOSPC) return fail(ENOSPC);
    const struct fc_format* format;
    const struct fc_size* size;
    fc_device_current_format(open, &format, &size);
    open->stream_fps = open->device->fps ? open->device->fps : size->rates[0];
    open->stop = 0;
    open->sequence = 0;
    open->delivered = 0;
    int error = pthread_create(&open->thread, NULL, make_frames, open);
    if (error) return fail(error);
    open->thread_started = 1;
    open->streaming = 1;
    return 0;
}

int fc_stream_ioctl(struct fc_open* open, int fd, unsigned request, void* argument) {
    if (request != VIDIOC_STREAMON && request != VIDIOC_STREAMOFF) return fail(ENOTTY);
    if (!fc_has_privileges(open)) return fail(EBUSY);
    if (*(const int*)argument != V4L2_BUF_TYPE_VIDEO_CAPTURE) return fail(EINVAL);
    if (request == VIDIOC_STREAMON) return stream_on(open);
    fc_stream_stop(open);
    /* Finished buffers nobody dequeued take their readiness bytes with them. */
    char bytes[FC_MAX_BUFFERS];
    while (recv(fd, bytes, sizeof bytes, MSG_DONTWAIT) > 0) {
    }
    return 0;
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The state of fake cameras inside one process.
 *
 * A device is one plug-in of a camera: it lives from the first open after the node appeared
 * until the node goes away, and holds what a real device keeps between opens (the format, the
 * control values). An open is one open file description: every fd that dup() made from it
 * shares it, as a file in the kernel is shared. The fd the program gets is one end of a socket
 * pair; the fake keeps the other end, writes one byte to it per finished buffer (real POLLIN)
 * and closes it when the camera is unplugged (POLLERR, see fc_open_create).
 *
 * Locking: each device has one mutex for itself and all its opens; the frame thread of a
 * streaming open takes it too. The fd table (fakecam_interpose.c) has its own lock, taken
 * before a device's. */
#ifndef FAKECAM_DEVICE_H
#define FAKECAM_DEVICE_H

#include <limits.h>
#include <pthread.h>
#include <stdint.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <time.h>

#include "fakecam_config.h"
#include "fakecam_controls.h"

#define FC_MAX_BUFFERS 32 /* as the kernel's buffer queue */

enum fc_buffer_state {
    FC_BUFFER_DEQUEUED, /* the program owns it */
    FC_BUFFER_QUEUED,   /* waiting for a frame */
    FC_BUFFER_ACTIVE,   /* the frame thread is filling it */
    FC_BUFFER_DONE,     /* filled, waiting for DQBUF */
};

struct fc_buffer {
    int memfd;
    uint32_t offset; /* the mmap offset QUERYBUF reports */
    uint32_t length; /* the plane length: the format's sizeimage */
    size_t mapped;   /* length rounded up to pages */
    void* pixels;    /* the fake's own mapping, where frames are written */
    enum fc_buffer_state state;
    uint32_t bytesused, flags, sequence;
    struct timeval timestamp;
};

/* A fixed-size FIFO of buffer indices. */
struct fc_ring {
    unsigned items[FC_MAX_BUFFERS];
    unsigned head, count;
};

struct fc_pictures;
struct fc_device;

struct fc_open {
    struct fc_device* device;
    struct fc_open* next; /* in the device's list */
    int refs;             /* fds in the table plus calls in progress; fakecam_interpose.c */
    int device_end;       /* -1 once unplugged */
    int gone;             /* unplugged: everything but close fails with ENODEV */
    int lock_fd;          /* an flock held on <id>.lock: the right to set formats and stream */
    int node_fd;          /* the node itself (O_PATH), so /proc/<pid>/fd names it as a real open */
    struct fc_config config;

    unsigned buffer_count;
    struct fc_buffer buffers[FC_MAX_BUFFERS];
    struct fc_ring queued, done;

    int streaming;
    int stop;
    int thread_started;
    pthread_t thread;
    pthread_cond_t wake; /* frame thread: stop; DQBUF: a buffer is done or streaming ended */
    uint32_t sequence;   /* frames the sensor produced, dropped ones included */
    unsigned long delivered;
    uint32_t stream_fps;
    struct fc_pictures* pictures;
};

struct fc_device {
    char id[NAME_MAX + 1];
    char node[PATH_MAX];
    char lock_path[PATH_MAX + 8];
    dev_t node_dev; /* identity of the node this device was plugged in as */
    ino_t node_ino;
    struct timespec node_change;
    pthread_mutex_t lock;
    int unplugged;
    struct fc_open* opens;
    struct fc_device* next;

    uint32_t fourcc, width, height, fps; /* the current format */
    int32_t controls[FC_CONTROL_COUNT];  /* current values, in fakecam_controls.c's order */
    int has_power_line;                  /* the power-line frequency control is offered */
    int has_gain;                        /* gain and its automatic mode are offered */
};

/* Whether `path` names a fake camera node: `<FAKECAM_DIR>/<id>` with `<id>.conf` beside it.
 * `id` receives the id. */
int fc_is_fake_path(const char* path, char id[NAME_MAX + 1]);

/* Whether `path` is a real V4L2 node that FAKECAM_HIDE_REAL_CAMERAS=1 keeps from the program
 * (opening it fails with ENOENT): /dev/video*, /dev/v4l/..., /dev/media*, /dev/v4l-subdev*. */
int fc_is_hidden_real_camera(const char* path);

/* Opens the camera at `path` as open(2) would; returns the new open and its fd in `fd`, or NULL
 * with errno set. */
struct fc_open* fc_open_create(const char* path, const char* id, int flags, int* fd);

/* Ends an open whose last fd was closed and that no call uses any more. */
void fc_open_destroy(struct fc_open* open);

/* With the device lock held: notices an unplugged node (gone or replaced by a new one) and
 * unplugs the device. Returns nonzero if the device is unplugged. */
int fc_device_check(struct fc_device* device);

/* With the device lock held: the camera leaves; every open loses its device end. */
void fc_device_unplug(struct fc_device* device);

/* The camera unplugs itself (`unplug_after`): removes its node and, if `replug_ms` >= 0, puts a
 * new one back after that time from a thread of its own. Device lock held. */
void fc_device_unplug_self(struct fc_device* device, int replug_ms);

/* The right to change the format and use the buffer queue, which one open of a camera holds at a
 * time, across processes: uvcvideo's "privileges". Device lock held. */
int fc_acquire_privileges(struct fc_open* open); /* 0, or -1 with errno EBUSY */
void fc_dismiss_privileges(struct fc_open* open);
int fc_has_privileges(const struct fc_open* open);

/* Validates the device's current format against this open's formats, falling back to the
 * first one. Device lock held. */
void fc_device_current_format(struct fc_open* open, const struct fc_format** format,
                              const struct fc_size** size);

#endif

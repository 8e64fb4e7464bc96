// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Fake camera devices and opens: plug-in detection, unplugging, the right to stream. */
#define _GNU_SOURCE
#include "fakecam_device.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "fakecam_buffers.h"
#include "fakecam_real.h"
#include "fakecam_stream.h"

static pthread_mutex_t registry_lock = PTHREAD_MUTEX_INITIALIZER;
static struct fc_device* devices;

/* FAKECAM_DIR without trailing slashes, or NULL. */
static const char* fake_dir(size_t* length) {
    const char* dir = getenv("FAKECAM_DIR");
    if (!dir || !*dir) return NULL;
    size_t n = strlen(dir);
    while (n > 1 && dir[n - 1] == '/') --n;
    *length = n;
    return dir;
}

int fc_is_fake_path(const char* path, char id[NAME_MAX + 1]) {
    size_t length;
    const char* dir = fake_dir(&length);
    if (!dir || !path || strncmp(path, dir, length) != 0 || path[length] != '/') return 0;
    const char* name = path + length + 1;
    size_t name_length = strlen(name);
    if (!name_length || name_length > NAME_MAX - 5 || strchr(name, '/')) return 0;
    char conf[PATH_MAX];
    if (snprintf(conf, sizeof conf, "%s.conf", path) >= (int)sizeof conf) return 0;
    if (access(conf, F_OK) != 0) return 0;
    memcpy(id, name, name_length + 1);
    return 1;
}

int fc_is_hidden_real_camera(const char* path) {
    if (!path || strncmp(path, "/dev/", 5) != 0) return 0;
    const char* hide = getenv("FAKECAM_HIDE_REAL_CAMERAS");
    if (!hide || strcmp(hide, "1") != 0) return 0;
    static const char* const kPrefixes[] = {"video", "v4l/", "v4l-subdev", "media"};
    for (unsigned i = 0; i < sizeof kPrefixes / sizeof kPrefixes[0]; ++i)
        if (strncmp(path + 5, kPrefixes[i], strlen(kPrefixes[i])) == 0) return 1;
    return 0;
}

/* libv4l2 talks to the kernel behind the C library's back; the fake cannot serve it. */
static void refuse_libv4l2(void) {
    if (getenv("GST_V4L2_USE_LIBV4L2")) {
        static const char message[] =
            "fakecam: GST_V4L2_USE_LIBV4L2 is set: GStreamer would reach the fake camera "
            "through libv4l2, which the fake cannot serve. Unset it.\n";
        (void)!write(STDERR_FILENO, message, sizeof message - 1);
        _exit(1);
    }
}

__attribute__((constructor)) static void check_environment(void) {
    refuse_libv4l2();
}

static void set_default_format(struct fc_device* device, const struct fc_config* config) {
    const struct fc_format* format = &config->formats[0];
    device->fourcc = format->fourcc;
    device->width = format->sizes[0].width;
    device->height = format->sizes[0].height;
    device->fps = format->sizes[0].rates[0];
}

void fc_device_current_format(struct fc_open* open, const struct fc_format** format_out,
                              const struct fc_size** size_out) {
    struct fc_device* device = open->device;
    const struct fc_format* format = fc_config_format(&open->config, device->fourcc);
    const struct fc_size* size = NULL;
    for (unsigned i = 0; format && i < format->size_count; ++i)
        if (format->sizes[i].width == device->width && format->sizes[i].height == device->height)
            size = &format->sizes[i];
    if (!size) {
        /* The configuration changed since the format was set. */
        set_default_format(device, &open->config);
        format = &open->config.formats[0];
        size = &format->sizes[0];
    }
    int listed = open->config.intervals == FC_INTERVALS_CONTINUOUS;
    for (unsigned i = 0; i < size->rate_count; ++i) listed |= size->rates[i] == device->fps;
    if (!listed || !device->fps) device->fps = size->rates[0];
    *format_out = format;
    *size_out = size;
}

/* A file system may give a new node the inode number of the one just removed; its change time
 * then still tells them apart, unless both came within one tick of the file system's clock. */
static int same_node(const struct fc_device* device, const struct stat* node) {
    return node->st_dev == device->node_dev && node->st_ino == device->node_ino &&
           node->st_ctim.tv_sec == device->node_change.tv_sec &&
           node->st_ctim.tv_nsec == device->node_change.tv_nsec;
}

/* The live device for this node, made on its first open. Registry lock held. */
static struct fc_device* device_for(const char* id, const char* path, const struct stat* node,
                                    const struct fc_config* config) {
    for (struct fc_device* device = devices; device; device = device->next) {
        if (strcmp(device->id, id) != 0) continue;
        pthread_mutex_lock(&device->lock);
        /* A node made anew since this device was seen is a new plug-in. */
        if (!device->unplugged && !same_node(device, node)) fc_device_unplug(device);
        int live = !device->unplugged;
        pthread_mutex_unlock(&device->lock);
        if (live) return device;
    }
    struct fc_device* device = calloc(1, sizeof *device);
    if (!device) return NULL;
    snprintf(device->id, sizeof device->id, "%s", id);
    snprintf(device->node, sizeof device->node, "%s", path);
    snprintf(device->lock_path, sizeof device->lock_path, "%s.lock", path);
    device->node_dev = node->st_dev;
    device->node_ino = node->st_ino;
    device->node_change = node->st_ctim;
    pthread_mutex_init(&device->lock, NULL);
    set_default_format(device, config);
    fc_controls_reset(device, config);
    device->next = devices;
    devices = device;
    return device;
}

struct fc_open* fc_open_create(const char* path, const char* id, int flags, int* fd) {
    refuse_libv4l2();
    struct fc_open* open = calloc(1, sizeof *open);
    if (!open) return NULL;
    char conf[PATH_MAX + 8];
    snprintf(conf, sizeof conf, "%s.conf", path);
    struct stat node;
    int error = 0;
    if (fc_config_load(conf, &open->config) || lstat(path, &node))
        error = errno;
    else if (open->config.failures & FC_FAIL_EACCES_OPEN)
        error = EACCES;
    else if (open->config.failures & FC_FAIL_BUSY_OPEN)
        error = EBUSY;
    int pair[2];
    if (!error && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair)) error = errno;
    if (error) {
        free(open);
        errno = error;
        return NULL;
    }
    /* The device end stays close-on-exec: a child program holding a copy would keep the
     * connection up and hide an unplug. */
    if (!(flags & O_CLOEXEC)) fc_real_fcntl(pair[0], F_SETFD, 0);
    if (flags & O_NONBLOCK) fc_real_fcntl(pair[0], F_SETFL, O_NONBLOCK);
    /* One byte waits, never read, in the device end: closing a socket with unread data resets
     * the connection, so the program's end then polls POLLERR (ECONNRESET) as a real unplugged
     * device does. A plain close would only give POLLHUP, which GstPoll ignores. */
    send(pair[0], "u", 1, MSG_NOSIGNAL);
    open->device_end = pair[1];
    open->lock_fd = -1;
    /* The program's fd is a socket; this one makes the process show in /proc/<pid>/fd with the
     * node's path, as an open of a real device does, for fuser and for finding who holds a busy
     * camera. O_NOFOLLOW keeps the node's own name: following it would name /dev/null. */
    open->node_fd = fc_real_open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(&open->wake, &attributes);
    pthread_condattr_destroy(&attributes);

    pthread_mutex_lock(&registry_lock);
    struct fc_device* device = device_for(id, path, &node, &open->config);
    if (device) {
        pthread_mutex_lock(&device->lock);
        open->device = device;
        open->next = device->opens;
        device->opens = open;
        pthread_mutex_unlock(&device->lock);
    }
    pthread_mutex_unlock(&registry_lock);
    if (!device) {
        fc_real_close(pair[0]);
        fc_real_close(pair[1]);
        if (open->node_fd >= 0) fc_real_close(open->node_fd);
        pthread_cond_destroy(&open->wake);
        free(open);
        errno = ENOMEM;
        return NULL;
    }
    *fd = pair[0];
    return open;
}

void fc_open_destroy(struct fc_open* open) {
    struct fc_device* device = open->device;
    pthread_mutex_lock(&device->lock);
    fc_stream_stop(open);
    fc_buffers_free(open);
    fc_dismiss_privileges(open);
    if (open->device_end >= 0) fc_real_close(open->device_end);
    if (open->node_fd >= 0) fc_real_close(open->node_fd);
    for (struct fc_open** link = &device->opens; *link; link = &(*link)->next)
        if (*link == open) {
            *link = open->next;
            break;
        }
    pthread_mutex_unlock(&device->lock);

    /* An unplugged device goes with its last open; a plugged one keeps its state. */
    pthread_mutex_lock(&registry_lock);
    pthread_mutex_lock(&device->lock);
    int finished = device->unplugged && !device->opens;
    pthread_mutex_unlock(&device->lock);
    if (finished) {
        for (struct fc_device** link = &devices; *link; link = &(*link)->next)
            if (*link == device) {
                *link = device->next;
                break;
            }
        pthread_mutex_destroy(&device->lock);
        free(device);
    }
    pthread_mutex_unlock(&registry_lock);
    pthread_cond_destroy(&open->wake);
    free(open);
}

int fc_device_check(struct fc_device* device) {
    if (device->unplugged) return 1;
    struct stat node;
    if (lstat(device->node, &node) == 0 && same_node(device, &node)) return 0;
    fc_device_unplug(device);
    return 1;
}

void fc_device_unplug(struct fc_device* device) {
    device->unplugged = 1;
    for (struct fc_open* open = device->opens; open; open = open->next) {
        open->gone = 1;
        if (open->device_end >= 0) fc_real_close(open->device_end);
        open->device_end = -1;
        /* A replugged camera is a new device, free to be opened and streamed. */
        fc_dismiss_privileges(open);
        pthread_cond_broadcast(&open->wake);
    }
}

struct replug {
    char node[PATH_MAX];
    int delay_ms;
};

static void* replug_later(void* argument) {
    struct replug* replug = argument;
    struct timespec delay = {replug->delay_ms / 1000, (long)(replug->delay_ms % 1000) * 1000000};
    while (nanosleep(&delay, &delay) && errno == EINTR) {
    }
    if (symlink("/dev/null", replug->node) != 0 && errno != EEXIST && errno != ENOENT)
        fprintf(stderr, "fakecam: cannot plug %s back in: %s\n", replug->node, strerror(errno));
    free(replug);
    return NULL;
}

void fc_device_unplug_self(struct fc_device* device, int replug_ms) {
    struct stat node;
    if (lstat(device->node, &node) == 0 && same_node(device, &node)) unlink(device->node);
    fc_device_unplug(device);
    if (replug_ms < 0) return;
    struct replug* replug = malloc(sizeof *replug);
    if (!replug) return;
    snprintf(replug->node, sizeof replug->node, "%s", device->node);
    replug->delay_ms = replug_ms;
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    if (pthread_create(&thread, &attributes, replug_later, replug) != 0) free(replug);
    pthread_attr_destroy(&attributes);
}

int fc_acquire_privileges(struct fc_open* open) {
    if (open->lock_fd >= 0) return 0;
    int fd = fc_real_open(open->device->lock_path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        fc_real_close(fd);
        errno = EBUSY;
        return -1;
    }
    open->lock_fd = fd;
    return 0;
}

void fc_dismiss_privileges(struct fc_open* open) {
    if (open->lock_fd >= 0) fc_real_close(open->lock_fd);
    open->lock_fd = -1;
}

int fc_has_privileges(const struct fc_open* open) {
    return open->lock_fd >= 0;
}

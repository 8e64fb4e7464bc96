// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The C library functions this library replaces, and the table of fds that are fake cameras.
 *
 * Loaded ahead of the C library (LD_PRELOAD, or linked into a program before libc), these
 * definitions are the ones every later library binds to, GStreamer's dlopen'ed v4l2 plugin
 * included. Under AddressSanitizer its interceptors come first and call on to the next
 * definition, which is this one. Anything that is not a fake camera goes straight on to the C
 * library. */
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/dma-buf.h>
#include <stdarg.h>
#include <sys/mman.h>
#include <unistd.h>

#include "fakecam_buffers.h"
#include "fakecam_device.h"
#include "fakecam_ioctl.h"
#include "fakecam_real.h"

#define EXPORT __attribute__((visibility("default")))

/* Fake camera fds are real sockets, so their numbers are the kernel's; the table is indexed by
 * them. An fd beyond it cannot be a fake camera (open refuses with EMFILE). */
#define FD_LIMIT 4096

static struct fc_open* fd_table[FD_LIMIT];
static pthread_mutex_t table_lock = PTHREAD_MUTEX_INITIALIZER;

/* The open behind `fd`, held for the length of a call; NULL for any other fd. */
static struct fc_open* use(int fd) {
    if (fd < 0 || fd >= FD_LIMIT || !__atomic_load_n(&fd_table[fd], __ATOMIC_ACQUIRE)) return NULL;
    pthread_mutex_lock(&table_lock);
    struct fc_open* open = fd_table[fd];
    if (open) open->refs++;
    pthread_mutex_unlock(&table_lock);
    return open;
}

static void release(struct fc_open* open) {
    if (!open) return;
    pthread_mutex_lock(&table_lock);
    int last = --open->refs == 0;
    pthread_mutex_unlock(&table_lock);
    if (last) fc_open_destroy(open);
}

/* Makes `fd` refer to `open` (or to nothing), dropping what it referred to before. */
static void assign(int fd, struct fc_open* open) {
    if (fd < 0 || fd >= FD_LIMIT) return;
    pthread_mutex_lock(&table_lock);
    struct fc_open* previous = fd_table[fd];
    if (open) open->refs++;
    __atomic_store_n(&fd_table[fd], open, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&table_lock);
    release(previous);
}

/* A new fd for the same open (dup and friends); too high a number cannot be tracked. */
static int adopt(int fd, struct fc_open* open) {
    if (fd >= FD_LIMIT) {
        fc_real_close(fd);
        errno = EMFILE;
        return -1;
    }
    if (fd >= 0) assign(fd, open);
    return fd;
}

/* Opens fake camera `id`; with no id, `path` is a hidden real camera, which is not there. */
static int open_camera(const char* path, const char* id, int flags) {
    if (!id) {
        errno = ENOENT;
        return -1;
    }
    int fd;
    struct fc_open* open = fc_open_create(path, id, flags, &fd);
    if (!open) return -1;
    open->refs = 0;
    if (fd >= FD_LIMIT) {
        open->refs = 1;
        fc_real_close(fd);
        release(open);
        errno = EMFILE;
        return -1;
    }
    assign(fd, open);
    return fd;
}

static mode_t mode_argument(int flags, va_list arguments) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

/* Whether open() of `path` is the fake's: a fake camera (`*id` set to its id) or a hidden
 * real one (`*id` NULL). */
static int is_camera(int dirfd, const char* path, char storage[NAME_MAX + 1], const char** id) {
    *id = NULL;
    if (dirfd != AT_FDCWD && !(path && path[0] == '/')) return 0;
    if (fc_is_fake_path(path, storage)) {
        *id = storage;
        return 1;
    }
    return fc_is_hidden_real_camera(path);
}

EXPORT int open(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(AT_FDCWD, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_open(path, flags, mode);
}

EXPORT int open64(const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(AT_FDCWD, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_open64(path, flags, mode);
}

EXPORT int openat(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(dirfd, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_openat(dirfd, path, flags, mode);
}

EXPORT int openat64(int dirfd, const char* path, int flags, ...) {
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(dirfd, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_openat64(dirfd, path, flags, mode);
}

/* The fortified entry points that _FORTIFY_SOURCE builds call instead of open(). */
EXPORT int __open_2(const char* path, int flags) {
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(AT_FDCWD, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_open_2(path, flags);
}

EXPORT int __open64_2(const char* path, int flags) {
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(AT_FDCWD, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_open64_2(path, flags);
}

EXPORT int __openat_2(int dirfd, const char* path, int flags) {
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(dirfd, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_openat_2(dirfd, path, flags);
}

EXPORT int __openat64_2(int dirfd, const char* path, int flags) {
    char storage[NAME_MAX + 1];
    const char* id;
    if (is_camera(dirfd, path, storage, &id)) return open_camera(path, id, flags);
    return fc_real_openat64_2(dirfd, path, flags);
}

EXPORT int close(int fd) {
    if (fd >= 0 && fd < FD_LIMIT && __atomic_load_n(&fd_table[fd], __ATOMIC_ACQUIRE)) {
        /* Forget the fd before the kernel may hand its number out again. */
        assign(fd, NULL);
    }
    return fc_real_close(fd);
}

EXPORT int dup(int fd) {
    struct fc_open* open = use(fd);
    int copy = fc_real_dup(fd);
    if (open) copy = adopt(copy, open);
    release(open);
    return copy;
}

static int duplicate_onto(int fd, int target, int result, struct fc_open* open) {
    if (result >= 0 && fd != target) assign(target, open);
    release(open);
    return result;
}

EXPORT int dup2(int fd, int target) {
    struct fc_open* open = use(fd);
    return duplicate_onto(fd, target, fc_real_dup2(fd, target), open);
}

EXPORT int dup3(int fd, int target, int flags) {
    struct fc_open* open = use(fd);
    return duplicate_onto(fd, target, fc_real_dup3(fd, target, flags), open);
}

static int control(int fd, int command, long argument) {
    if (command != F_DUPFD && command != F_DUPFD_CLOEXEC)
        return fc_real_fcntl(fd, command, argument);
    struct fc_open* open = use(fd);
    int copy = fc_real_fcntl(fd, command, argument);
    if (open) copy = adopt(copy, open);
    release(open);
    return copy;
}

EXPORT int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    long argument = va_arg(arguments, long);
    va_end(arguments);
    return control(fd, command, argument);
}

EXPORT int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    long argument = va_arg(arguments, long);
    va_end(arguments);
    return control(fd, command, argument);
}

/* Requests are matched as 32-bit numbers: callers that pass them through an int sign-extend
 * the ones with the top bit set. */
EXPORT int ioctl(int fd, unsigned long request, ...) {
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    struct fc_open* open = use(fd);
    if (!open) {
        int result = fc_real_ioctl(fd, request, argument);
        if (result < 0 && errno == ENOTTY && (unsigned)request == (unsigned)DMA_BUF_IOCTL_SYNC)
            return fc_buffers_sync(fd, argument);
        return result;
    }
    int result = fc_ioctl(open, fd, (unsigned)request, argument);
    int error = errno;
    release(open);
    errno = error;
    return result;
}

static void* map(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    struct fc_open* open = use(fd);
    if (!open) return fc_real_mmap(address, length, protection, flags, fd, offset);
    pthread_mutex_lock(&open->device->lock);
    void* mapped = fc_device_check(open->device) || open->gone
                       ? (errno = ENODEV, MAP_FAILED)
                       : fc_buffers_mmap(open, address, length, protection, flags, offset);
    int error = errno;
    pthread_mutex_unlock(&open->device->lock);
    release(open);
    errno = error;
    return mapped;
}

EXPORT void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    return map(address, length, protection, flags, fd, offset);
}

EXPORT void* mmap64(void* address, size_t length, int protection, int flags, int fd,
                    off64_t offset) {
    return map(address, length, protection, flags, fd, (off_t)offset);
}

/* A UVC camera has no read() interface: it streams through buffers only. */
EXPORT ssize_t read(int fd, void* buffer, size_t size) {
    struct fc_open* open = use(fd);
    if (!open) return fc_real_read(fd, buffer, size);
    release(open);
    errno = EINVAL;
    return -1;
}

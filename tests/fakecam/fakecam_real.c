// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Lazily resolved C library functions (see fakecam_real.h). A lookup that fails means the
 * library was loaded somewhere it cannot work: say so and stop rather than misbehave. */
#define _GNU_SOURCE
#include "fakecam_real.h"

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// Each wrapper passes its arguments unchanged to the next definition of the same symbol after this
// library in the lookup order, and returns that function's result with errno as it left it. The
// address is looked up on the wrapper's first call and kept in a static slot, so a symbol the C
// library lacks stops the process only when its wrapper is called.
static void* resolve(void** slot, const char* name) {
    // Threads racing on a null slot may each do the lookup; they store the same address, so no
    // lock is needed.
    void* function = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (function) return function;
    function = dlsym(RTLD_NEXT, name);
    if (!function) {
        // Written straight to the descriptor, without stdio buffers that abort() need not flush.
        // The - 1 leaves out the terminating NUL.
        static const char prefix[] = "fakecam: the C library has no ";
        (void)!write(STDERR_FILENO, prefix, sizeof prefix - 1);
        (void)!write(STDERR_FILENO, name, strlen(name));
        (void)!write(STDERR_FILENO, "\n", 1);
        abort();
    }
    __atomic_store_n(slot, function, __ATOMIC_RELEASE);
    return function;
}

// REAL(type, close) becomes a cast of resolve(&real_close, "close"). Operands of # and ## are not
// macro-expanded, so slot and symbol keep the name exactly as written.
#define REAL(type, name) ((type)resolve(&real_##name, #name))

// Static storage starts null, which resolve() takes as not yet looked up.
static void *real_close, *real_dup, *real_dup2, *real_dup3, *real_fcntl, *real_ioctl, *real_mmap,
    *real_read, *real_open, *real_open64, *real_openat, *real_openat64, *real___open_2,
    *real___open64_2, *real___openat_2, *real___openat64_2;

int fc_real_close(int fd) {
    return REAL(int (*)(int), close)(fd);
}
int fc_real_dup(int fd) {
    return REAL(int (*)(int), dup)(fd);
}
int fc_real_dup2(int fd, int target) {
    return REAL(int (*)(int, int), dup2)(fd, target);
}
int fc_real_dup3(int fd, int target, int flags) {
    return REAL(int (*)(int, int, int), dup3)(fd, target, flags);
}
int fc_real_fcntl(int fd, int command, long argument) {
    // The pointer type stays variadic to match fcntl's calling convention; the argument is passed
    // even for commands that ignore it.
    return REAL(int (*)(int, int, ...), fcntl)(fd, command, argument);
}
int fc_real_ioctl(int fd, unsigned long request, void* argument) {
    return REAL(int (*)(int, unsigned long, ...), ioctl)(fd, request, argument);
}
void* fc_real_mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    return REAL(void* (*)(void*, size_t, int, int, int, off_t), mmap)(address, length, protection,
                                                                      flags, fd, offset);
}
ssize_t fc_real_read(int fd, void* buffer, size_t size) {
    return REAL(ssize_t(*)(int, void*, size_t), read)(fd, buffer, size);
}

int fc_real_open(const char* path, int flags, mode_t mode) {
    // The mode is always passed; open reads it only when the flags can create a file.
    return REAL(int (*)(const char*, int, ...), open)(path, flags, mode);
}
int fc_real_open64(const char* path, int flags, mode_t mode) {
    return REAL(int (*)(const char*, int, ...), open64)(path, flags, mode);
}
int fc_real_openat(int dirfd, const char* path, int flags, mode_t mode) {
    return REAL(int (*)(int, const char*, int, ...), openat)(dirfd, path, flags, mode);
}
int fc_real_openat64(int dirfd, const char* path, int flags, mode_t mode) {
    return REAL(int (*)(int, const char*, int, ...), openat64)(dirfd, path, flags, mode);
}
int fc_real_open_2(const char* path, int flags) {
    // The fortified entry points take no mode, so flags that need one must not come this way.
    return REAL(int (*)(const char*, int), __open_2)(path, flags);
}
int fc_real_open64_2(const char* path, int flags) {
    return REAL(int (*)(const char*, int), __open64_2)(path, flags);
}
int fc_real_openat_2(int dirfd, const char* path, int flags) {
    return REAL(int (*)(int, const char*, int), __openat_2)(dirfd, path, flags);
}
int fc_real_openat64_2(int dirfd, const char* path, int flags) {
    return REAL(int (*)(int, const char*, int), __openat64_2)(dirfd, path, flags);
}

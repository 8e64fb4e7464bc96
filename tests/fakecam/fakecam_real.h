// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The C library's own functions behind the ones this library replaces, found on first use with
 * dlsym(RTLD_NEXT). The fake calls these for its own files so that it never meets itself. */
#ifndef FAKECAM_REAL_H
#define FAKECAM_REAL_H

#include <sys/types.h>

int fc_real_close(int fd);
int fc_real_dup(int fd);
int fc_real_dup2(int fd, int target);
int fc_real_dup3(int fd, int target, int flags);
int fc_real_fcntl(int fd, int command, long argument);
int fc_real_ioctl(int fd, unsigned long request, void* argument);
void* fc_real_mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset);
ssize_t fc_real_read(int fd, void* buffer, size_t size);

/* Each open variant forwards to its own real counterpart: the fortified ones check their
 * arguments in their own way. */
int fc_real_open(const char* path, int flags, mode_t mode);
int fc_real_open64(const char* path, int flags, mode_t mode);
int fc_real_openat(int dirfd, const char* path, int flags, mode_t mode);
int fc_real_openat64(int dirfd, const char* path, int flags, mode_t mode);
int fc_real_open_2(const char* path, int flags);
int fc_real_open64_2(const char* path, int flags);
int fc_real_openat_2(int dirfd, const char* path, int flags);
int fc_real_openat64_2(int dirfd, const char* path, int flags);

#endif

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Serves one ioctl on a fake camera's fd. */
#ifndef FAKECAM_IOCTL_H
#define FAKECAM_IOCTL_H

#include "fakecam_device.h"

/* Returns what ioctl(2) would: 0 (or a positive result), or -1 with errno. */
int fc_ioctl(struct fc_open* open, int fd, unsigned request, void* argument);

#endif

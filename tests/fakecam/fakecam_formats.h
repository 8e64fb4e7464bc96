// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Formats, sizes, frame rates and the crop rectangle, as uvcvideo answers them. */
#ifndef FAKECAM_FORMATS_H
#define FAKECAM_FORMATS_H

#include "fakecam_device.h"

/* ENUM_FMT, ENUM_FRAMESIZES, ENUM_FRAMEINTERVALS, TRY_FMT, S_FMT, G_FMT, G_PARM, S_PARM,
 * CROPCAP, G_SELECTION, G_CROP. Device lock held. Returns 0, or -1 with errno; ENOTTY for other
 * requests. */
int fc_formats_ioctl(struct fc_open* open, unsigned request, void* argument);

#endif

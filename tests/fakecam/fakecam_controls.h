// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The camera's controls, as uvcvideo presents a typical webcam's: brightness, contrast,
 * saturation and hue in the user class, a power-line frequency menu (unless the camera's
 * configuration says it has none), gain with its automatic mode (only if the configuration says
 * it has them), and automatic modes whose manual values are inactive and refused (EACCES) while
 * the automatic mode is on. */
#ifndef FAKECAM_CONTROLS_H
#define FAKECAM_CONTROLS_H

#include <stdint.h>

#define FC_CONTROL_COUNT 13

struct fc_config;
struct fc_device;

/* A new device's controls: which it has, and their defaults. */
void fc_controls_reset(struct fc_device* device, const struct fc_config* config);

/* The values the automatic modes that are on give their controls (exposure time, white-balance
 * temperature, gain) `done` of `steps` of the way through their adjustment after a start: from
 * the control's maximum, where a sensor starts in the dark, to its default, where it comes to
 * rest. Device lock held. */
void fc_controls_adjust(struct fc_device* device, unsigned long done, unsigned long steps);

/* VIDIOC_QUERYCTRL, QUERY_EXT_CTRL, QUERYMENU, G_CTRL, S_CTRL, G/S/TRY_EXT_CTRLS. Returns 0, or
 * -1 with errno set; ENOTTY for other requests. Device lock held. */
int fc_controls_ioctl(struct fc_device* device, unsigned request, void* argument);

#endif

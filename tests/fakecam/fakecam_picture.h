// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* What the camera's sensor and encoder make: frame n of the shared pattern (fakecam_pattern.h)
 * as YUYV 4:2:2 (BT.601, limited range, as uvcvideo reports) or as a baseline JPEG. JPEGs of one
 * pattern cycle are encoded once per stream and replayed. Used by one frame thread only. */
#ifndef FAKECAM_PICTURE_H
#define FAKECAM_PICTURE_H

#include <stddef.h>
#include <stdint.h>

#include "fakecam_config.h"

struct fc_pictures;

struct fc_pictures* fc_pictures_new(const struct fc_config* config, uint32_t fourcc, unsigned width,
                                    unsigned height);
void fc_pictures_free(struct fc_pictures* pictures);

/* How bright a frame is drawn, in 1/256 of the pattern's own brightness: 0 is all black. */
#define FC_LEVEL_FULL 256u

/* Writes frame `frame` at brightness `level` into `target`; returns the bytes written, 0 if the
 * frame could not be made or does not fit. */
size_t fc_pictures_draw(struct fc_pictures* pictures, unsigned long frame, unsigned level,
                        unsigned char* target, size_t capacity);

/* One RGB row of frame `frame` of the pattern: 3 bytes per pixel. */
void fc_pattern_row(unsigned width, unsigned height, unsigned long frame, unsigned y,
                    unsigned char* row);

#endif

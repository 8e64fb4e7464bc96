// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* One fake camera's description, read from `<FAKECAM_DIR>/<id>.conf` (key=value lines; the keys
 * are listed in README.md). Shared by the fake device and the test device provider. */
#ifndef FAKECAM_CONFIG_H
#define FAKECAM_CONFIG_H

#include <stdint.h>

#define FC_MAX_FORMATS 4
#define FC_MAX_SIZES 8
#define FC_MAX_RATES 8

struct fc_size {
    uint32_t width, height;
    uint32_t rates[FC_MAX_RATES]; /* frames per second, in the order the device lists them */
    unsigned rate_count;
};

struct fc_format {
    uint32_t fourcc; /* V4L2_PIX_FMT_YUYV or V4L2_PIX_FMT_MJPEG */
    struct fc_size sizes[FC_MAX_SIZES];
    unsigned size_count;
};

/* Failure modes, any combination. */
enum {
    FC_FAIL_BUSY_SFMT = 1 << 0,       /* S_FMT: EBUSY, as while another program streams */
    FC_FAIL_BUSY_OPEN = 1 << 1,       /* open: EBUSY */
    FC_FAIL_STREAMON_ENOSPC = 1 << 2, /* STREAMON: ENOSPC, no USB bandwidth for the format */
    FC_FAIL_EACCES_OPEN = 1 << 3,     /* open: EACCES, no permission */
    FC_FAIL_METADATA_ONLY = 1 << 4,   /* the node is the camera's metadata node */
    FC_FAIL_SILENT = 1 << 5,          /* streams but never completes a buffer */
};

enum fc_intervals {
    FC_INTERVALS_DISCRETE,   /* the listed rates */
    FC_INTERVALS_NONE,       /* ENUM_FRAMEINTERVALS fails with EINVAL */
    FC_INTERVALS_CONTINUOUS, /* one continuous range from 1 fps up to the highest listed rate */
};

/* How every corrupt_every-th frame is damaged. */
enum {
    FC_CORRUPT_ERROR_FLAG = 1 << 0, /* V4L2_BUF_FLAG_ERROR set */
    FC_CORRUPT_SHORT = 1 << 1,      /* only half the frame: short bytesused, truncated JPEG */
};

struct fc_config {
    char card[32];
    char bus[32];
    struct fc_format formats[FC_MAX_FORMATS];
    unsigned format_count;
    enum fc_intervals intervals;
    int mjpeg_no_dht;
    int jpeg_quality;
    int jpeg_subsampling; /* 422 or 420 */
    unsigned failures;
    unsigned black_frames;
    unsigned ramp_frames; /* after the black ones: brightening from black to the full picture */
    /* after the ramp: the automatic exposure, white balance and gain go on moving while the
     * picture stays as it is */
    unsigned adjust_frames;
    unsigned first_frame_ms;
    unsigned corrupt_every;
    unsigned corrupt_kind;
    unsigned unplug_after; /* 0: never */
    int replug_ms;         /* -1: stays unplugged */
    int power_line;        /* the power-line frequency control's default item; -1: no control */
    int auto_gain;         /* the camera has a gain control and an automatic mode for it */
};

/* The description of a camera with no configuration lines. */
void fc_config_defaults(struct fc_config* config);

/* Reads `path`. Lines it cannot use are reported on stderr and skipped. Returns 0, or -1 with
 * errno set when the file cannot be read (its errno) or leaves no usable format (ENXIO). */
int fc_config_load(const char* path, struct fc_config* config);

/* Parses a `formats=` value into `config` (replacing its formats). Returns the number of
 * entries it could not use; `complaint` receives the first problem. */
int fc_config_parse_formats(const char* text, struct fc_config* config, char* complaint,
                            unsigned complaint_size);

/* The format and size at the given positions, or NULL. */
const struct fc_format* fc_config_format(const struct fc_config* config, uint32_t fourcc);

#endif

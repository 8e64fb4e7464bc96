// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* The picture every fake camera sends, shared by the fake (which draws it) and the tests (which
 * check decoded frames against it). Plain C, header only, usable from C++.
 *
 * Frame n shows four coloured quadrants, a white 32x32 marker that moves 8 pixels to the right
 * per frame and a counter of n in the bottom-left corner. The picture of frame n depends only on
 * n modulo FAKECAM_CYCLE, so a camera may encode one cycle once and replay it, as a hardware
 * encoder would cost nothing.
 *
 * The quadrant colours are saturated but not at the edge of the gamut: after YUV 4:2:0 or 4:2:2
 * subsampling, limited-range conversion and a JPEG at quality 85, each channel stays within
 * FAKECAM_TOLERANCE of its value away from the quadrant borders. */
#ifndef FAKECAM_PATTERN_H
#define FAKECAM_PATTERN_H

#ifdef __cplusplus
extern "C" {
#endif

#define FAKECAM_CYCLE 30
#define FAKECAM_MARKER_SIZE 32
#define FAKECAM_MARKER_STEP 8
/* The counter: FAKECAM_COUNTER_BITS blocks of FAKECAM_COUNTER_BLOCK pixels along the bottom
 * left, least significant bit first, white for 1 and black for 0. */
#define FAKECAM_COUNTER_BITS 5
#define FAKECAM_COUNTER_BLOCK 16
#define FAKECAM_TOLERANCE 24

typedef struct {
    unsigned char r, g, b;
} fakecam_rgb;

typedef struct {
    unsigned x, y, width, height;
} fakecam_rect;

static const fakecam_rgb fakecam_quadrant_colours[4] = {
    {200, 40, 40},  /* top left: red */
    {40, 170, 60},  /* top right: green */
    {40, 60, 200},  /* bottom left: blue */
    {220, 200, 40}, /* bottom right: yellow */
};
static const fakecam_rgb fakecam_white = {255, 255, 255};
static const fakecam_rgb fakecam_black = {0, 0, 0};

/* Quadrant borders sit on 16-pixel boundaries, where JPEG blocks and chroma pairs begin. */
static inline unsigned fakecam_split_x(unsigned width) {
    return (width / 2) & ~15u;
}
static inline unsigned fakecam_split_y(unsigned height) {
    return (height / 2) & ~15u;
}

/* The quadrant colour at (x, y), whatever lies on top of it. */
static inline fakecam_rgb fakecam_background(unsigned width, unsigned height, unsigned x,
                                             unsigned y) {
    unsigned index =
        (x >= fakecam_split_x(width) ? 1u : 0u) + (y >= fakecam_split_y(height) ? 2u : 0u);
    return fakecam_quadrant_colours[index];
}

/* Where the marker of frame n is: vertically centred, x = (n mod cycle) * step, wrapped so the
 * marker stays inside frames narrower than the cycle's travel. */
static inline fakecam_rect fakecam_marker(unsigned width, unsigned height, unsigned long frame) {
    fakecam_rect marker;
    unsigned travel = width > FAKECAM_MARKER_SIZE ? width - FAKECAM_MARKER_SIZE + 1 : 1;
    marker.x = (unsigned)((frame % FAKECAM_CYCLE) * FAKECAM_MARKER_STEP % travel);
    marker.y = height > FAKECAM_MARKER_SIZE ? (height - FAKECAM_MARKER_SIZE) / 2 : 0;
    marker.width = FAKECAM_MARKER_SIZE;
    marker.height = FAKECAM_MARKER_SIZE;
    return marker;
}

/* The strip that holds the counter blocks. */
static inline fakecam_rect fakecam_counter(unsigned width, unsigned height) {
    fakecam_rect strip;
    (void)width;
    strip.x = 0;
    strip.y = height > FAKECAM_COUNTER_BLOCK ? height - FAKECAM_COUNTER_BLOCK : 0;
    strip.width = FAKECAM_COUNTER_BITS * FAKECAM_COUNTER_BLOCK;
    strip.height = FAKECAM_COUNTER_BLOCK;
    return strip;
}

static inline int fakecam_inside(fakecam_rect rect, unsigned x, unsigned y) {
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

/* The exact colour of pixel (x, y) of frame n, marker and counter included. */
static inline fakecam_rgb fakecam_pixel(unsigned width, unsigned height, unsigned x, unsigned y,
                                        unsigned long frame) {
    fakecam_rect strip = fakecam_counter(width, height);
    if (fakecam_inside(strip, x, y)) {
        unsigned bit = x / FAKECAM_COUNTER_BLOCK;
        return ((frame % FAKECAM_CYCLE) >> bit) & 1u ? fakecam_white : fakecam_black;
    }
    if (fakecam_inside(fakecam_marker(width, height, frame), x, y)) return fakecam_white;
    return fakecam_background(width, height, x, y);
}

/* Whether a decoded colour is within the tolerance of the expected one. */
static inline int fakecam_close(fakecam_rgb expected, unsigned r, unsigned g, unsigned b) {
    int dr = (int)r - expected.r, dg = (int)g - expected.g, db = (int)b - expected.b;
    return dr >= -FAKECAM_TOLERANCE && dr <= FAKECAM_TOLERANCE && dg >= -FAKECAM_TOLERANCE &&
           dg <= FAKECAM_TOLERANCE && db >= -FAKECAM_TOLERANCE && db <= FAKECAM_TOLERANCE;
}

#ifdef __cplusplus
}
#endif

#endif

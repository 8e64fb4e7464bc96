// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

/* Drawing frames of the pattern and encoding them as YUYV or JPEG. */
#define _GNU_SOURCE
#include "fakecam_picture.h"

/* jpeglib.h needs FILE declared before it. */
/* clang-format off */
#include <stdio.h>
#include <jpeglib.h>
/* clang-format on */

#include <linux/videodev2.h>
#include <setjmp.h>
#include <stdlib.h>
#include <string.h>

#include "fakecam_pattern.h"

// Draws frames of the test pattern in RGB or straight into YUYV and hands them out as raw YUYV or
// JPEG bytes. A picture set is made for one format and one size, and each draw call picks its path
// by that format. YUYV frames start as a copy of a prepared background, get the marker and counter
// painted on and are dimmed last. JPEG frames are built row by row in RGB, encoded through libjpeg
// and kept for reuse, except those at a partial brightness. The cache fills during drawing without
// a lock, so one set must not be drawn from by two threads at once.
struct jpeg_frame {
    unsigned char* data;
    unsigned long size;
};

// Any fourcc other than YUYV is drawn as JPEG. In the cached JPEGs a NULL `data` means "not
// encoded yet", which the zeroed allocation gives for every slot.
struct fc_pictures {
    uint32_t fourcc;
    unsigned width, height;
    int quality, subsampling, no_dht;
    unsigned char* yuyv_background; /* YUYV: the quadrants, which every frame starts from */
    struct jpeg_frame jpegs[FAKECAM_CYCLE];
    struct jpeg_frame black_jpeg;
    // Counts failed encodes, so that only the first one prints a message.
    int complained;
};

// Colours the half-open span [from, to) of an RGB row; an empty span writes nothing. Callers clamp
// both ends to the width, as nothing is checked here.
static void fill(unsigned char* row, unsigned from, unsigned to, fakecam_rgb colour) {
    for (unsigned x = from; x < to; ++x) {
        row[3 * x] = colour.r;
        row[3 * x + 1] = colour.g;
        row[3 * x + 2] = colour.b;
    }
}

static unsigned minimum(unsigned a, unsigned b) {
    return a < b ? a : b;
}

/* The same picture as fakecam_pixel(), drawn by spans. */
void fc_pattern_row(unsigned width, unsigned height, unsigned long frame, unsigned y,
                    unsigned char* row) {
    // At width 100 the split is 48 (50 rounded down to a multiple of 16). Below width 32 it is 0,
    // so the left span is empty and the right-hand colour fills the row.
    unsigned split = minimum(fakecam_split_x(width), width);
    fill(row, 0, split, fakecam_background(width, height, 0, y));
    fill(row, split, width, fakecam_background(width, height, split, y));
    fakecam_rect marker = fakecam_marker(width, height, frame);
    if (y >= marker.y && y < marker.y + marker.height)
        fill(row, minimum(marker.x, width), minimum(marker.x + marker.width, width), fakecam_white);
    // The counter goes on after the marker and covers it where they overlap, matching
    // fakecam_pixel(), which tests the strip first.
    fakecam_rect strip = fakecam_counter(width, height);
    if (y >= strip.y && y < strip.y + strip.height)
        for (unsigned bit = 0; bit < FAKECAM_COUNTER_BITS; ++bit) {
            // Frame 37 counts as 37 % 30 = 7, binary 00111, so blocks 0 to 2 are white and 3 and 4
            // black. Clamping makes blocks beyond a narrow frame empty.
            unsigned from = minimum(bit * FAKECAM_COUNTER_BLOCK, width);
            unsigned to = minimum(from + FAKECAM_COUNTER_BLOCK, width);
            fill(row, from, to, (frame % FAKECAM_CYCLE) >> bit & 1 ? fakecam_white : fakecam_black);
        }
}

/* BT.601 limited range, the encoding V4L2 implies for YUV with the sRGB colorspace. */
static unsigned char luma(int r, int g, int b) {
    // The weights are in 1/256 and the 128 rounds. White gives (220 * 255 + 128) >> 8 = 219, plus
    // 16 = 235; black gives 16.
    return (unsigned char)(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}
static unsigned char blue_difference(int r, int g, int b) {
    // The weights add up to zero, so every grey lands on 128. Sums can be negative, which relies
    // on `>>` keeping the sign, as GCC and Clang do.
    return (unsigned char)(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
}
static unsigned char red_difference(int r, int g, int b) {
    return (unsigned char)(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
}

/* Packs an RGB row as YUYV; each pair of pixels shares the chroma of their average. */
static void rgb_to_yuyv(const unsigned char* rgb, unsigned width, unsigned char* yuyv) {
    // Six RGB bytes become four: first luma, blue difference, second luma, red difference.
    for (unsigned x = 0; x + 1 < width; x += 2, rgb += 6, yuyv += 4) {
        int r = (rgb[0] + rgb[3] + 1) / 2, g = (rgb[1] + rgb[4] + 1) / 2,
            b = (rgb[2] + rgb[5] + 1) / 2;
        yuyv[0] = luma(rgb[0], rgb[1], rgb[2]);
        yuyv[1] = blue_difference(r, g, b);
        yuyv[2] = luma(rgb[3], rgb[4], rgb[5]);
        yuyv[3] = red_difference(r, g, b);
    }
}

// Returns NULL when memory runs out; otherwise the caller releases the set with
// fc_pictures_free(). Settings are copied out of `config`, which need not outlive the call. Only
// YUYV prepares anything here, JPEGs are encoded on first use.
struct fc_pictures* fc_pictures_new(const struct fc_config* config, uint32_t fourcc, unsigned width,
                                    unsigned height) {
    struct fc_pictures* pictures = calloc(1, sizeof *pictures);
    if (!pictures) return NULL;
    pictures->fourcc = fourcc;
    pictures->width = width;
    pictures->height = height;
    pictures->quality = config->jpeg_quality;
    pictures->subsampling = config->jpeg_subsampling;
    pictures->no_dht = config->mjpeg_no_dht;
    if (fourcc == V4L2_PIX_FMT_YUYV) {
        /* Frame 0 drawn with the marker and counter left out: any frame without them. */
        unsigned char* row = malloc((size_t)width * 3);
        pictures->yuyv_background = malloc((size_t)width * height * 2);
        // Either allocation may have failed. free() accepts NULL, and fc_pictures_free() copes
        // with a half-built set because calloc() cleared it.
        if (!row || !pictures->yuyv_background) {
            free(row);
            fc_pictures_free(pictures);
            return NULL;
        }
        for (unsigned y = 0; y < height; ++y) {
            // The left colour covers the whole row first, then the right one overwrites everything
            // from the split on.
            fill(row, 0, width, fakecam_background(width, height, 0, y));
            fill(row, minimum(fakecam_split_x(width), width), width,
                 fakecam_background(width, height, fakecam_split_x(width), y));
            rgb_to_yuyv(row, width, pictures->yuyv_background + (size_t)y * width * 2);
        }
        free(row);
    }
    return pictures;
}

void fc_pictures_free(struct fc_pictures* pictures) {
    if (!pictures) return;
    free(pictures->yuyv_background);
    // libjpeg's memory destination allocates with malloc(), so plain free() matches. Slots never
    // encoded are NULL.
    for (unsigned i = 0; i < FAKECAM_CYCLE; ++i) free(pictures->jpegs[i].data);
    free(pictures->black_jpeg.data);
    free(pictures);
}

/* Paints a rectangle of one colour into a YUYV frame; x and width are even. */
static void paint_yuyv(unsigned char* frame, unsigned width, unsigned height, fakecam_rect rect,
                       fakecam_rgb colour) {
    unsigned char y = luma(colour.r, colour.g, colour.b);
    unsigned char u = blue_difference(colour.r, colour.g, colour.b);
    unsigned char v = red_difference(colour.r, colour.g, colour.b);
    // Both edges are rounded down to even, so each write covers a whole chroma pair, and clamping
    // to the width first keeps the last pair inside the row.
    unsigned right = minimum(rect.x + rect.width, width) & ~1u;
    for (unsigned row = rect.y; row < minimum(rect.y + rect.height, height); ++row)
        for (unsigned x = rect.x & ~1u; x < right; x += 2) {
            unsigned char* pair = frame + ((size_t)row * width + x) * 2;
            pair[0] = y;
            pair[1] = u;
            pair[2] = y;
            pair[3] = v;
        }
}

/* Dims a YUYV frame to `level`: luma towards black (16), chroma towards grey (128). */
static void dim_yuyv(unsigned char* frame, size_t size, unsigned level) {
    // Even bytes are luma, odd ones chroma. At level 128 white luma 235 becomes 16 + 219 * 128 /
    // 256 = 125. The casts to int matter: chroma below 128 gives a negative difference, which
    // unsigned arithmetic would turn into a huge number.
    for (size_t i = 0; i < size; i += 2) {
        frame[i] = (unsigned char)(16 + (frame[i] - 16) * (int)level / (int)FC_LEVEL_FULL);
        frame[i + 1] =
            (unsigned char)(128 + (frame[i + 1] - 128) * (int)level / (int)FC_LEVEL_FULL);
    }
}

// `target` must hold width * height * 2 bytes; fc_pictures_draw() checks that before calling.
static size_t draw_yuyv(struct fc_pictures* pictures, unsigned long frame, unsigned level,
                        unsigned char* target) {
    unsigned width = pictures->width, height = pictures->height;
    size_t size = (size_t)width * height * 2;
    if (level == 0) {
        fakecam_rect all = {0, 0, width, height};
        paint_yuyv(target, width, height, all, fakecam_black);
        return size;
    }
    // Copying the full background also wipes whatever an earlier frame left in `target`.
    memcpy(target, pictures->yuyv_background, size);
    paint_yuyv(target, width, height, fakecam_marker(width, height, frame), fakecam_white);
    fakecam_rect strip = fakecam_counter(width, height);
    for (unsigned bit = 0; bit < FAKECAM_COUNTER_BITS; ++bit) {
        fakecam_rect block = {bit * FAKECAM_COUNTER_BLOCK, strip.y, FAKECAM_COUNTER_BLOCK,
                              strip.height};
        int set = (frame % FAKECAM_CYCLE) >> bit & 1;
        paint_yuyv(target, width, height, block, set ? fakecam_white : fakecam_black);
    }
    // Dimming comes last so that the marker and counter fade together with the quadrants.
    if (level < FC_LEVEL_FULL) dim_yuyv(target, size, level);
    return size;
}

struct jpeg_failure {
    // Must stay the first member: libjpeg only knows the address of `manager`, and jpeg_failed()
    // casts it back to the whole struct.
    struct jpeg_error_mgr manager;
    jmp_buf escape;
};

// Replaces libjpeg's default handler, which would exit the process. An error handler may not
// return to libjpeg, hence the jump.
static void jpeg_failed(j_common_ptr codec) {
    longjmp(((struct jpeg_failure*)codec->err)->escape, 1);
}

/* Encodes frame `frame` at brightness `level` as a baseline JPEG with the standard Huffman
 * tables. All libjpeg calls and the jump back on failure stay in this function. */
static int encode(const struct fc_pictures* pictures, unsigned long frame, unsigned level,
                  unsigned char* row, struct jpeg_frame* out) {
    struct jpeg_compress_struct codec;
    struct jpeg_failure failure;
    /* libjpeg grows the output in out->data, which outlives a jump back here. */
    out->data = NULL;
    out->size = 0;
    codec.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpeg_failed;
    if (setjmp(failure.escape)) {
        jpeg_destroy_compress(&codec);
        free(out->data);
        out->data = NULL;
        return -1;
    }
    jpeg_create_compress(&codec);
    // Given a NULL buffer and size 0, libjpeg allocates the output itself, and it then belongs to
    // `out`.
    jpeg_mem_dest(&codec, &out->data, &out->size);
    codec.image_width = pictures->width;
    codec.image_height = pictures->height;
    codec.input_components = 3;
    codec.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space set above, and they set sampling factors too,
    // so the overrides below have to come after.
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, pictures->quality, TRUE);
    codec.comp_info[0].h_samp_factor = 2;
    // Luma 2x2 against chroma 1x1 is 4:2:0; every setting other than 420 gives 2x1, which is
    // 4:2:2.
    codec.comp_info[0].v_samp_factor = pictures->subsampling == 420 ? 2 : 1;
    for (int i = 1; i < 3; ++i)
        codec.comp_info[i].h_samp_factor = codec.comp_info[i].v_samp_factor = 1;
    jpeg_start_compress(&codec, TRUE);
    // jpeg_write_scanlines() advances next_scanline, which therefore both ends the loop and names
    // the row to draw.
    while (codec.next_scanline < codec.image_height) {
        if (level == 0) {
            memset(row, 0, (size_t)pictures->width * 3);
        } else {
            fc_pattern_row(pictures->width, pictures->height, frame, codec.next_scanline, row);
            if (level < FC_LEVEL_FULL)
                for (size_t i = 0; i < (size_t)pictures->width * 3; ++i)
                    row[i] = (unsigned char)(row[i] * level / FC_LEVEL_FULL);
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
    return 0;
}

/* Drops the DHT segments, as many webcams do: decoders then use the standard tables, which are
 * the ones the encoder used. */
static void strip_huffman_tables(struct jpeg_frame* jpeg) {
    unsigned char* data = jpeg->data;
    // Reading starts behind the two-byte start-of-image marker. `write` never passes `read`, so
    // kept segments can slide down in place.
    size_t read = 2, write = 2;
    while (read + 4 <= jpeg->size && data[read] == 0xFF) {
        unsigned char marker = data[read + 1];
        // The stored length counts its own two bytes but not the two of the marker: a field of 00
        // 1F is 31, so the segment takes 33 bytes.
        size_t length = 2 + ((size_t)data[read + 2] << 8 | data[read + 3]);
        if (marker == 0xDA) break; /* start of scan: entropy-coded data follows */
        if (read + length > jpeg->size) return;
        if (marker != 0xC4) {
            memmove(data + write, data + read, length);
            write += length;
        }
        read += length;
    }
    memmove(data + write, data + read, jpeg->size - read);
    jpeg->size -= read - write;
}

static size_t draw_jpeg(struct fc_pictures* pictures, unsigned long frame, unsigned level,
                        unsigned char* target, size_t capacity) {
    /* Black frames and full ones are encoded once; a frame of a brightness ramp each time. */
    struct jpeg_frame ramp = {NULL, 0};
    struct jpeg_frame* jpeg = level == 0              ? &pictures->black_jpeg
                              : level < FC_LEVEL_FULL ? &ramp
                                                      : &pictures->jpegs[frame % FAKECAM_CYCLE];
    // A ramp frame starts out NULL and is encoded on every call. After a failed encode `data` is
    // NULL again, so a cached slot is retried at the next draw.
    if (!jpeg->data) {
        unsigned char* row = malloc((size_t)pictures->width * 3);
        int failed = !row || encode(pictures, frame, level, row, jpeg);
        free(row);
        if (failed) {
            if (!pictures->complained++)
                fprintf(stderr, "fakecam: cannot encode a %ux%u JPEG\n", pictures->width,
                        pictures->height);
            return 0;
        }
        if (pictures->no_dht) strip_huffman_tables(jpeg);
    }
    // A JPEG larger than the buffer yields 0 bytes instead of a truncated picture.
    size_t used = jpeg->size <= capacity ? jpeg->size : 0;
    if (used) memcpy(target, jpeg->data, used);
    // Still NULL unless the ramp was used; cached JPEGs stay with `pictures`.
    free(ramp.data);
    return used;
}

size_t fc_pictures_draw(struct fc_pictures* pictures, unsigned long frame, unsigned level,
                        unsigned char* target, size_t capacity) {
    if (!pictures) return 0;
    if (level > FC_LEVEL_FULL) level = FC_LEVEL_FULL;
    if (pictures->fourcc == V4L2_PIX_FMT_YUYV) {
        // YUYV has a fixed size, 614400 bytes at 640x480, so it is checked before drawing. A
        // JPEG's size is known only once it is encoded, so draw_jpeg() checks afterwards.
        if ((size_t)pictures->width * pictures->height * 2 > capacity) return 0;
        return draw_yuyv(pictures, frame, level, target);
    }
    return draw_jpeg(pictures, frame, level, target, capacity);
}

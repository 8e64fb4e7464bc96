// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The stamp module's plain C entry points. The module (stillframe-stamp.so) links Qt GUI and is
// opened with dlopen by the commands only when a stamp is asked for, so a command without one
// never loads Qt GUI, fontconfig or GL. Nothing of Qt crosses this interface: pixels and UTF-8.
// The commands look the functions up by these names; GUI thread only.

#include <stddef.h>

extern "C" {

// Bumped when a function's meaning changes, so an older module installed beside a newer
// program is refused rather than called wrongly.
#define STILLFRAME_STAMP_INTERFACE 1

// Rows of 32-bit pixels in the byte order B, G, R, X. `firstRow` is the picture's top row;
// `stride` is the bytes from one row to the next below it, negative for a bottom-up picture
// (a DIB with a positive height), whose top row is then the last in memory.
struct StillframeStampPixels {
    unsigned char* firstRow;
    ptrdiff_t stride;
    int width;
    int height;
};

// The interface number the module was built with.
typedef int (*StillframeStampInterface)(void);
#define STILLFRAME_STAMP_INTERFACE_SYMBOL "stillframe_stamp_interface"

// Makes the process's application object: a QGuiApplication on Qt's "offscreen" platform,
// which needs no display, given the program's name (`argv[0]`, which must outlive it) and no
// other argument. Called before any other application object exists. 0 when it is made; otherwise a
// reason in `problem` (UTF-8, at most `problemSize` bytes with its NUL).
typedef int (*StillframeStampStart)(int* argc, char** argv, char* problem, size_t problemSize);
#define STILLFRAME_STAMP_START_SYMBOL "stillframe_stamp_start"

// Draws `utf8Text` (lines separated by '\n') into the bottom-right corner of the picture, on a
// black band, in white letters whose height follows the picture's height; a line too wide for
// the picture is cut short with an ellipsis. Nothing outside the band is written. 0 when
// drawn; otherwise a reason in `problem`.
typedef int (*StillframeStampPaint)(const StillframeStampPixels* pixels, const char* utf8Text,
                                    char* problem, size_t problemSize);
#define STILLFRAME_STAMP_PAINT_SYMBOL "stillframe_stamp_paint"

}  // extern "C"

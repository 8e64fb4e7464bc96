// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides how a time-lapse film is encoded: the frame rates a film may have, the VP8 bitrate for
// its size and rate, and how long the writer waits for the encoder. The command line checks a
// rate against the same range; the GStreamer writer only applies what this says. Pure, any
// thread.

#include <chrono>

namespace camera {

// The frame rates a film may have, in pictures per second.
inline constexpr int kFilmFpsLeast = 1;
inline constexpr int kFilmFpsMost = 120;

// Whether `fps` is a frame rate a film may have.
constexpr bool IsFilmFps(int fps) {
    return fps >= kFilmFpsLeast && fps <= kFilmFpsMost;
}

struct FilmSettings {
    int fps = kFilmFpsLeast;              // pictures per second, within the range above
    int bitrate = 0;                      // VP8's target, bits per second
    std::chrono::seconds encoderWait{0};  // the longest wait for the encoder to take a picture
};

// The settings of a film of `width` x `height` pixels at `fps` pictures per second; a rate
// outside the range is brought to its nearer end.
FilmSettings FilmSettingsFor(int width, int height, int fps);

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "camera/FilmSettings.h"

#include <algorithm>
#include <cstdint>

namespace camera {

namespace {

// A time-lapse changes a lot from frame to frame: VP8's default of 256 kbit/s smears it. About a
// fifth of a bit per pixel keeps a picture's detail at any size; the floor keeps a small film
// sharp, the ceiling keeps a large one's file within reason.
constexpr std::int64_t kLeastBitrate = 500'000;
constexpr std::int64_t kMostBitrate = 40'000'000;

// The writer holds at most a few pictures ahead of the encoder, so the encoder never has more
// than those left to do: a minute is far more than it takes for them, or for the end of the film.
constexpr std::chrono::seconds kEncoderWait{60};

}  // namespace

FilmSettings FilmSettingsFor(int width, int height, int fps) {
    FilmSettings settings;
    settings.fps = std::clamp(fps, kFilmFpsLeast, kFilmFpsMost);
    const std::int64_t pixels = std::int64_t(std::max(width, 0)) * std::max(height, 0);
    settings.bitrate = int(std::clamp(pixels * settings.fps / 5, kLeastBitrate, kMostBitrate));
    settings.encoderWait = kEncoderWait;
    return settings;
}

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// How a film is encoded: a fifth of a bit per pixel and frame, within VP8's floor and ceiling,
// at a frame rate of the film's range, with a minute's wait for the encoder.
#include <gtest/gtest.h>

#include "camera/FilmSettings.h"

namespace {

using namespace std::chrono_literals;

TEST(FilmSettings, BitrateFollowsPixelsAndFrameRate) {
    struct Case {
        const char* what;
        int width, height, fps;
        int bitrate;  // bits per second
        int filmFps;
    };
    const Case cases[] = {
        {"VGA at 25", 640, 480, 25, 1'536'000, 25},
        {"HD at 25", 1280, 720, 25, 4'608'000, 25},
        {"full HD at 30", 1920, 1080, 30, 12'441'600, 30},
        {"a small picture keeps the floor", 160, 120, 1, 500'000, 1},
        {"just under the floor", 500, 100, 49, 500'000, 49},
        {"just over the floor", 500, 100, 51, 510'000, 51},
        {"4K at 120 stops at the ceiling", 3840, 2160, 120, 40'000'000, 120},
        {"the largest picture at the highest rate", 8192, 8192, 120, 40'000'000, 120},
        {"a rate above the range is the highest", 640, 480, 500, 7'372'800, 120},
        {"a rate below the range is the lowest", 640, 480, 0, 500'000, 1},
        {"a negative rate is the lowest", 1920, 1080, -5, 500'000, 1},
        {"no pixels keeps the floor", 0, 0, 25, 500'000, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const camera::FilmSettings settings = camera::FilmSettingsFor(c.width, c.height, c.fps);
        EXPECT_EQ(settings.bitrate, c.bitrate);
        EXPECT_EQ(settings.fps, c.filmFps);
        EXPECT_EQ(settings.encoderWait, 60s);
    }
}

TEST(FilmSettings, FrameRatesAFilmMayHave) {
    const std::pair<int, bool> cases[] = {
        {-1, false}, {0, false},  {1, true},    {2, true},     {25, true},
        {119, true}, {120, true}, {121, false}, {1000, false},
    };
    for (const auto& [fps, allowed] : cases) EXPECT_EQ(camera::IsFilmFps(fps), allowed) << fps;
}

}  // namespace

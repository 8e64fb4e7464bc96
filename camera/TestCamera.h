// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides what the built-in test camera offers and the format it starts with. It draws every
// frame on the CPU (and encodes it, for MJPEG), so it starts at VGA however large it can go.
// Pure, any thread.

#include <optional>
#include <vector>

#include "camera/VideoFormat.h"

namespace camera {

// The largest size the test camera starts with.
inline constexpr SizeLimit kTestCameraLargestDefault{640, 480};

// Its formats, at 30 fps: 640 x 480, 320 x 240, 1280 x 720 and 1920 x 1080 raw (YUY2), then the
// same as MJPEG when it can encode JPEG (`canEncodeMjpeg`).
std::vector<VideoFormat> TestCameraFormats(bool canEncodeMjpeg);

// The format it starts with when none was chosen: ChooseDefaultFormat within
// kTestCameraLargestDefault.
std::optional<VideoFormat> TestCameraDefaultFormat(const std::vector<VideoFormat>& formats);

}  // namespace camera

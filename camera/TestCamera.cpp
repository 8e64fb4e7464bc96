// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The test camera's sizes, raw then MJPEG, and its start at VGA.
#include "camera/TestCamera.h"

namespace camera {

namespace {

constexpr int kRate = 30;
constexpr struct {
    int width, height;
} kSizes[] = {{640, 480}, {320, 240}, {1280, 720}, {1920, 1080}};

}  // namespace

std::vector<VideoFormat> TestCameraFormats(bool canEncodeMjpeg) {
    std::vector<VideoFormat> formats;
    for (bool mjpeg : {false, true}) {
        if (mjpeg && !canEncodeMjpeg) continue;
        for (auto size : kSizes)
            formats.push_back({size.width, size.height, kRate, 1, mjpeg ? "" : "YUY2"});
    }
    return formats;
}

std::optional<VideoFormat> TestCameraDefaultFormat(const std::vector<VideoFormat>& formats) {
    return ChooseDefaultFormat(formats, kTestCameraLargestDefault);
}

}  // namespace camera

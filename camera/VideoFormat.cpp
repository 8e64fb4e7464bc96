// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Format text both ways, and the default format a camera starts with.
#include "camera/VideoFormat.h"

#include <cstdint>
#include <cstdio>
#include <tuple>

namespace camera {

namespace {
constexpr const char* kMjpegName = "MJPEG";
}  // namespace

std::string VideoFormat::Describe() const {
    char rate[32];
    double fps = FramesPerSecond();
    if (fpsDenominator == 1)
        std::snprintf(rate, sizeof rate, "%d", fpsNumerator);
    else
        std::snprintf(rate, sizeof rate, "%.2f", fps);
    return std::to_string(width) + " x " + std::to_string(height) + ", " + rate + " fps, " +
           (IsMjpeg() ? kMjpegName : rawFormat);
}

std::string VideoFormat::Serialize() const {
    return std::to_string(width) + "x" + std::to_string(height) + "@" +
           std::to_string(fpsNumerator) + "/" + std::to_string(fpsDenominator) + ":" +
           (IsMjpeg() ? kMjpegName : rawFormat);
}

std::optional<VideoFormat> VideoFormat::Parse(const std::string& text) {
    VideoFormat format;
    char encoding[33] = {};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%dx%d@%d/%d:%32[A-Za-z0-9_]%n", &format.width, &format.height,
                    &format.fpsNumerator, &format.fpsDenominator, encoding, &consumed) != 5 ||
        consumed != int(text.size()))
        return std::nullopt;
    if (format.width <= 0 || format.height <= 0 || format.width > 16384 || format.height > 16384 ||
        format.fpsNumerator <= 0 || format.fpsDenominator <= 0)
        return std::nullopt;
    if (std::string(encoding) != kMjpegName) format.rawFormat = encoding;
    return format;
}

std::optional<VideoFormat> ChooseDefaultFormat(const std::vector<VideoFormat>& formats,
                                               SizeLimit largest) {
    constexpr double kMinimumRate = 25.0, kPreferredTopRate = 30.0;
    auto area = [](const VideoFormat& f) { return std::int64_t(f.width) * f.height; };
    auto fits = [largest](const VideoFormat& f) {
        return f.width <= largest.width && f.height <= largest.height;
    };

    const VideoFormat* best = nullptr;
    // Ranks a candidate that reaches the minimum rate: size first, raw before MJPEG, then a
    // rate up to 30 fps (higher is better) before any rate above it (lower is better).
    auto rank = [&](const VideoFormat& f) {
        double fps = f.FramesPerSecond();
        bool withinTop = fps <= kPreferredTopRate + 0.01;
        return std::make_tuple(area(f), !f.IsMjpeg(), withinTop, withinTop ? fps : -fps);
    };
    for (const VideoFormat& f : formats)
        if (fits(f) && f.FramesPerSecond() >= kMinimumRate - 0.01 &&
            (!best || rank(f) > rank(*best)))
            best = &f;
    if (best) return *best;

    // Nothing reaches 25 fps within the size limit: the largest size (within it when possible),
    // raw before MJPEG, at its highest rate.
    auto fallbackRank = [&](const VideoFormat& f) {
        return std::make_tuple(fits(f), fits(f) ? area(f) : -area(f), !f.IsMjpeg(),
                               f.FramesPerSecond());
    };
    for (const VideoFormat& f : formats)
        if (!best || fallbackRank(f) > fallbackRank(*best)) best = &f;
    if (best) return *best;
    return std::nullopt;
}

}  // namespace camera

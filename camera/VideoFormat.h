// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A format a camera offers (frame size, frame rate and encoding: a raw pixel format such as
// "YUY2", or MJPEG), its text for lists and for the settings file, and the decision which
// format a camera starts with when nothing else says. Plain values, any thread.

#include <optional>
#include <string>
#include <vector>

namespace camera {

struct VideoFormat {
    int width = 0;
    int height = 0;
    int fpsNumerator = 0;
    int fpsDenominator = 1;
    // GStreamer's raw format name ("YUY2", "NV12", ...); empty for MJPEG.
    std::string rawFormat;

    bool IsMjpeg() const { return rawFormat.empty(); }
    double FramesPerSecond() const {
        return fpsDenominator > 0 ? double(fpsNumerator) / fpsDenominator : 0.0;
    }
    bool operator==(const VideoFormat&) const = default;

    // "640 x 480, 30 fps, YUY2" / "1280 x 720, 30 fps, MJPEG", for lists the user reads.
    std::string Describe() const;
    // "640x480@30/1:YUY2", for the settings file; Parse gives nullopt for anything else.
    std::string Serialize() const;
    static std::optional<VideoFormat> Parse(const std::string& text);
};

// The largest frame a camera starts with when nothing else says: full HD.
struct SizeLimit {
    int width = 1920;
    int height = 1080;
};

// The format a camera starts with when the user chose none: the largest size up to `largest`
// delivered at 25 fps or more; raw when that size comes raw at such a rate, else MJPEG; of its
// rates of 25 fps or more the highest up to 30 (a webcam's 60 fps mode costs twice the CPU and
// often less light), else the lowest. With no format reaching 25 fps, the largest size at its
// highest rate (within `largest` when there is one). nullopt for no formats.
std::optional<VideoFormat> ChooseDefaultFormat(const std::vector<VideoFormat>& formats,
                                               SizeLimit largest = {});

}  // namespace camera

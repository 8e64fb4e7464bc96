#pragma once
// A format a capture pin offers: frame size, frame rate and encoding (a raw pixel format such as
// "YUY2", or MJPEG). Plain values, any thread.

#include <gst/gst.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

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

    // Fixed caps of this format.
    CapsPtr ToCaps() const;
};

// The discrete formats that caps describe (as a camera reports them): lists are expanded,
// size ranges give the common sizes inside them, frame-rate ranges their top rate (when a camera
// can really reach it) and the common rates inside them. Caps other than raw video and JPEG are
// skipped. No duplicates, caps order.
std::vector<VideoFormat> FormatsFromCaps(const GstCaps* caps);

// The format a camera starts with when the user chose none: the largest size up to 1920x1080
// delivered at 25 fps or more; raw when that size comes raw at such a rate, else MJPEG; of its
// rates of 25 fps or more the highest up to 30 (a webcam's 60 fps mode costs twice the CPU and
// often less light), else the lowest. With no format reaching 25 fps, the largest size at its
// highest rate. nullopt for no formats.
std::optional<VideoFormat> ChooseDefaultFormat(const std::vector<VideoFormat>& formats);

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Runs GStreamer pipelines against fake cameras in the fake's own tests: the first error on the
// bus, frames pulled from an appsink as RGB, and checks of a frame against the fake's pattern.

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fakecamtest {

struct BusError {
    GQuark domain = 0;
    int code = 0;
    std::string source, message, debug;
    std::string Describe() const;
};

struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes per pixel, rows without padding
    void Pixel(int x, int y, unsigned& r, unsigned& g, unsigned& b) const;
};

class Pipeline {
public:
    explicit Pipeline(const std::string& description);
    ~Pipeline();
    Pipeline(const Pipeline&) = delete;
    Pipeline& operator=(const Pipeline&) = delete;

    GstElement* Get() const { return pipeline_; }
    bool Parsed() const { return pipeline_ != nullptr; }
    GstStateChangeReturn Play();
    GstStateChangeReturn Stop();  // to NULL

    // The first error posted within `timeoutMs` (or before EOS), if any.
    std::optional<BusError> WaitForError(int timeoutMs);
    bool WaitForEos(int timeoutMs);
    // Up to `count` frames from the appsink named "sink", which must receive RGB, each within
    // `timeoutMs`.
    std::vector<Frame> Pull(int count, int timeoutMs);

private:
    GstElement* pipeline_ = nullptr;
};

// The pattern's frame counter as drawn in the frame.
unsigned CounterOf(const Frame& frame);
// The frame shows the quadrants (away from borders, marker and counter) and the marker where
// its counter says, within the pattern's tolerance.
testing::AssertionResult ShowsPattern(const Frame& frame);
// Every sampled pixel is black.
testing::AssertionResult IsBlack(const Frame& frame);

int OpenFileCount();

}  // namespace fakecamtest

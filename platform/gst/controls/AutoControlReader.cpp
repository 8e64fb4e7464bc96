// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/controls/AutoControlReader.h"

#include <linux/videodev2.h>

#include <utility>
#include <vector>

#include "camera/AutomaticControls.h"
#include "platform/gst/controls/V4l2Controls.h"
#include "platform/gst/core/GstLog.h"

namespace gstplatform {

namespace {

using camera::ControlReading;

// A control that moves on its own while its automatic mode is on; which modes those are is the
// camera policy's.
struct AutoControl {
    std::uint32_t mode;  // the automatic mode's control
    camera::AutomaticControl kind;
    std::uint32_t value;  // the control the mode moves
    std::optional<long> ControlReading::*field;
    const char* name;
};

// Older drivers name the white-balance mode "white_balance_temperature_auto"; it is the same id.
constexpr AutoControl kAutoControls[] = {
    {V4L2_CID_EXPOSURE_AUTO, camera::AutomaticControl::ExposureTime, V4L2_CID_EXPOSURE_ABSOLUTE,
     &ControlReading::exposure, "exposure time"},
    {V4L2_CID_AUTO_WHITE_BALANCE, camera::AutomaticControl::WhiteBalance,
     V4L2_CID_WHITE_BALANCE_TEMPERATURE, &ControlReading::whiteBalance, "white balance"},
    {V4L2_CID_AUTOGAIN, camera::AutomaticControl::Gain, V4L2_CID_GAIN, &ControlReading::gain,
     "gain"},
};

}  // namespace

AutoControlReader::AutoControlReader(std::string node, Readings readings)
    : node_(std::move(node)), readings_(std::move(readings)), thread_([this] { Read(); }) {}

AutoControlReader::~AutoControlReader() {
    Stop();
    thread_.join();
}

void AutoControlReader::FrameArrived() {
    {
        std::lock_guard lock(mutex_);
        frameArrived_ = true;
    }
    wake_.notify_one();
}

void AutoControlReader::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
}

void AutoControlReader::Read() {
    const V4l2Device device(node_);
    std::vector<const AutoControl*> watched;
    if (device.IsOpen())
        for (const AutoControl& control : kAutoControls) {
            const std::optional<int> mode = device.Get(control.mode);
            if (mode && camera::MovesOnItsOwn(control.kind, *mode) && device.Get(control.value))
                watched.push_back(&control);
        }
    if (watched.empty()) {
        readings_(std::nullopt);
        return;
    }
    // The first values are read at once, before the first frame: they start the time the
    // values must stay steady, so a camera whose controls do not move settles with its picture.
    for (bool first = true;; first = false) {
        if (!first) {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || frameArrived_; });
            if (stop_) return;
            frameArrived_ = false;
        }
        ControlReading reading{camera::SettleClock::now()};
        for (auto control = watched.begin(); control != watched.end();) {
            if (const std::optional<int> value = device.Get((*control)->value)) {
                reading.*(*control)->field = *value;
                ++control;
            } else {
                kCameraLog.Info(
                    "%s no longer reports its %s; the picture's settling goes on "
                    "without it",
                    node_.c_str(), (*control)->name);
                control = watched.erase(control);
            }
        }
        if (watched.empty()) {
            readings_(std::nullopt);
            return;
        }
        readings_(reading);
    }
}

}  // namespace gstplatform

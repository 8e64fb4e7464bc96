// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The V4L2 controls of a camera device beyond its colour balance (exposure, white balance,
// sharpness, power-line frequency, ...): listed, read and set through the device node, live while
// the camera streams (controls are not tied to the streaming file descriptor). A device object is
// used by one thread at a time: the GUI thread's, or the reader of a settling camera's controls.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/UniqueFd.h"

namespace gstplatform {

struct V4l2Control {
    enum class Kind { Integer, Boolean, Menu };
    std::uint32_t id = 0;
    std::string label;  // the driver's name, e.g. "White Balance Temperature"
    std::string key;  // normalised as v4l2src's extra-controls expects: "white_balance_temperature"
    Kind kind = Kind::Integer;
    int minimum = 0, maximum = 0, step = 1, defaultValue = 0, value = 0;
    std::vector<std::pair<int, std::string>> menu;  // Kind::Menu: value and its name
};

// "Exposure (Absolute)" -> "exposure_absolute", as v4l2-ctl and v4l2src name controls.
std::string NormaliseControlName(const std::string& name);

class V4l2Device {
public:
    explicit V4l2Device(const std::string& node);  // opens the node; IsOpen tells whether it did
    V4l2Device(const V4l2Device&) = delete;
    V4l2Device& operator=(const V4l2Device&) = delete;

    bool IsOpen() const { return fd_.IsValid(); }
    // The writable, enabled integer, boolean and menu controls of the user and camera classes,
    // leaving out the ids in `skip`.
    std::vector<V4l2Control> Controls(const std::vector<std::uint32_t>& skip) const;
    // False (and a log line) when the device refuses the value.
    bool Set(std::uint32_t id, int value) const;
    // The control's current value; nullopt, quietly, when the device has no such control or
    // does not answer. Any thread, one call at a time.
    std::optional<int> Get(std::uint32_t id) const;

private:
    toolkit::UniqueFd fd_;
    std::string node_;
};

}  // namespace gstplatform

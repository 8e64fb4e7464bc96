// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The adjustable controls of a camera filter: brightness, contrast, saturation and hue through
// GstColorBalance (v4l2src, or the test camera's videobalance), and a real camera's further V4L2
// controls through its device node. Values apply live. GUI thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gst/cameras/CaptureSource.h"
#include "platform/gst/controls/V4l2Controls.h"
#include "platform/helper/PropertyPageDialogs.h"

namespace gstplatform {

class CameraControls {
public:
    explicit CameraControls(CaptureSource& source);

    // The controls with their current values, colour balance first.
    const std::vector<Helper::PropertyControl>& List() const { return controls_; }
    // Sets one control now. Unknown keys are ignored.
    void Apply(const std::string& key, int value);
    // The current values by key, for the settings file.
    static std::map<std::string, int> ValuesOf(
        const std::vector<Helper::PropertyControl>& controls);

private:
    void AddColorBalance();
    void AddV4l2(const std::vector<std::uint32_t>& skip);

    CaptureSource& source_;
    std::unique_ptr<V4l2Device> device_;
    std::vector<Helper::PropertyControl> controls_;
    std::map<std::string, std::uint32_t> v4l2Ids_;  // key -> V4L2 control id
};

// Gives a camera the remembered control values before it starts: colour balance values set on
// the element, V4L2 values handed to v4l2src to set as it opens the device. A V4L2 camera whose
// power-line frequency is not remembered gets the region's mains frequency
// (camera::WithRegionPowerLine), so lamps do not flicker in its picture.
void ApplyRememberedControls(CaptureSource& source, const std::map<std::string, int>& remembered);

}  // namespace gstplatform

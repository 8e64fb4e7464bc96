// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The helper component's device enumeration over the graph's own camera list (the backend's
// CameraDiscovery), so every name it gives is found again among the registered filters. GUI
// thread.

#include <memory>
#include <vector>

#include "platform/gst/cameras/CameraDiscovery.h"
#include "platform/helper/Helper.h"

namespace gstplatform {

class GstDeviceEnumerator final : public Helper::DeviceEnumerator {
public:
    explicit GstDeviceEnumerator(std::shared_ptr<CameraDiscovery> discovery)
        : discovery_(std::move(discovery)) {}

    // The video input category (compared without regard to case, as registry GUIDs are) lists
    // the cameras; any other category is empty.
    std::shared_ptr<Helper::DeviceCollection> EnumerateCategory(
        const std::string& category) override;
    // A camera by name, as the graph finds it: PipeWire is asked only for a name no V4L2 camera
    // has.
    std::shared_ptr<Helper::DeviceItem> FindDevice(const std::string& category,
                                                   const std::string& name) override;
    void WatchCategory(const std::string& category, std::function<void()> changed) override;

private:
    std::shared_ptr<CameraDiscovery> discovery_;
    std::vector<std::shared_ptr<void>> watches_;
};

}  // namespace gstplatform

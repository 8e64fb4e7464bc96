// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The helper component's device enumeration over the graph's own camera list, so every name it
// gives is found again among the registered filters. GUI thread.

#include <memory>
#include <vector>

#include "platform/helper/Helper.h"

namespace gstplatform {

class GstDeviceEnumerator final : public Helper::DeviceEnumerator {
public:
    // The video input category (compared without regard to case, as registry GUIDs are) lists
    // the cameras; any other category is empty.
    std::shared_ptr<Helper::DeviceCollection> EnumerateCategory(
        const std::string& category) override;
    void WatchCategory(const std::string& category, std::function<void()> changed) override;

private:
    std::vector<std::shared_ptr<void>> watches_;
};

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Automatic modes first, then the values behind them.
#include "camera/ControlOrder.h"

namespace camera {

std::vector<std::string> ControlSettingOrder(const std::map<std::string, int>& values) {
    // The modes' keys: "auto_exposure", "white_balance_automatic", "focus_automatic_continuous",
    // older drivers' "white_balance_temperature_auto", "autogain".
    auto isMode = [](const std::string& key) { return key.find("auto") != std::string::npos; };
    std::vector<std::string> order;
    for (bool modes : {true, false})
        for (const auto& entry : values)
            if (isMode(entry.first) == modes) order.push_back(entry.first);
    return order;
}

}  // namespace camera

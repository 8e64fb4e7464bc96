// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides the order in which a camera's control values are set: cameras refuse a manual
// exposure, white balance or focus value while its automatic mode is on, so automatic modes go
// first. Pure, any thread.

#include <map>
#include <string>
#include <vector>

namespace camera {

// The keys of `values` in the order a camera accepts them: automatic modes before the manual
// values that depend on them; each group in key order.
std::vector<std::string> ControlSettingOrder(const std::map<std::string, int>& values);

}  // namespace camera

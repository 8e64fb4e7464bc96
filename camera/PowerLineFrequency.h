// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides a camera's power-line frequency when the user never chose one: the mains frequency of
// the system's region, so that lamps on 50 Hz or 60 Hz mains do not flicker in the picture. The
// region is the country of the system's time zone (camera/ZoneTable.h). Pure, any thread.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace camera {

enum class MainsFrequency { Hz50, Hz60 };

// The control's key, as the profile and v4l2src's extra-controls name it.
inline constexpr const char* kPowerLineFrequencyKey = "power_line_frequency";

// The mains frequency of a country (ISO 3166 code). nullopt when it is not known: no country,
// or one whose grid is split (Japan: 50 Hz in the east, 60 Hz in the west).
std::optional<MainsFrequency> MainsFrequencyOf(const std::string& country);

// Whether the region's frequency may be added to `remembered`: the user never set the
// power-line frequency. Only then need the camera be asked for its menu.
bool MayAddRegionPowerLine(const std::map<std::string, int>& remembered);

// The control values a camera starts with: `remembered` as the user left them, and where the
// user never set the power-line frequency, the camera has that control (`offeredItems`: the
// values of its menu, empty without one) and the region's frequency is known and offered, that
// frequency.
std::map<std::string, int> WithRegionPowerLine(std::map<std::string, int> remembered,
                                               const std::vector<int>& offeredItems,
                                               std::optional<MainsFrequency> region);

// The same, for a camera as it starts, asking for each fact only when the ones before leave the
// answer open, cheapest first: a camera with no V4L2 device (the test camera, a camera only
// PipeWire reaches) starts with `remembered`, a remembered power-line frequency wins without the
// region being looked up (reading the time zone's table), and the device is opened for its menu
// (`offeredItems`) only when the region's frequency is known.
std::map<std::string, int> StartingControlValues(
    const std::map<std::string, int>& remembered, bool hasV4l2Device,
    const std::function<std::optional<MainsFrequency>()>& region,
    const std::function<std::vector<int>()>& offeredItems);

}  // namespace camera

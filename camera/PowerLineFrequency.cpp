// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The region's mains frequency, for cameras the user left at their default.
#include "camera/PowerLineFrequency.h"

#include <algorithm>
#include <string_view>

namespace camera {

namespace {

// V4L2's items of the power-line frequency menu (V4L2_CID_POWER_LINE_FREQUENCY_50HZ, _60HZ):
// kernel ABI, the same for every driver.
constexpr int kItem50Hz = 1;
constexpr int kItem60Hz = 2;

// Countries on 60 Hz mains: North and Central America, part of the Caribbean and of South
// America, and a few in Asia, Africa and the Pacific. Sorted, for binary search.
constexpr std::string_view k60HzCountries[] = {
    "AG", "AS", "AW", "BM", "BR", "BS", "BZ", "CA", "CO", "CR", "CU", "DO", "EC", "FM", "GT",
    "GU", "GY", "HN", "HT", "KN", "KP", "KR", "KY", "LR", "MH", "MP", "MS", "MX", "NI", "PA",
    "PE", "PH", "PR", "PW", "SA", "SR", "SV", "TC", "TT", "TW", "UM", "US", "VE", "VG", "VI",
};

// Countries whose grid runs at both frequencies.
constexpr std::string_view kSplitCountries[] = {"JP"};

}  // namespace

std::optional<MainsFrequency> MainsFrequencyOf(const std::string& country) {
    if (country.empty() || std::ranges::find(kSplitCountries, country) != std::end(kSplitCountries))
        return std::nullopt;
    return std::ranges::binary_search(k60HzCountries, std::string_view(country))
               ? MainsFrequency::Hz60
               : MainsFrequency::Hz50;
}

bool MayAddRegionPowerLine(const std::map<std::string, int>& remembered) {
    return !remembered.contains(kPowerLineFrequencyKey);
}

std::map<std::string, int> WithRegionPowerLine(std::map<std::string, int> remembered,
                                               const std::vector<int>& offeredItems,
                                               std::optional<MainsFrequency> region) {
    if (!region || !MayAddRegionPowerLine(remembered)) return remembered;
    const int item = *region == MainsFrequency::Hz60 ? kItem60Hz : kItem50Hz;
    if (std::ranges::find(offeredItems, item) != offeredItems.end())
        remembered[kPowerLineFrequencyKey] = item;
    return remembered;
}

std::map<std::string, int> StartingControlValues(
    const std::map<std::string, int>& remembered, bool hasV4l2Device,
    const std::function<std::optional<MainsFrequency>()>& region,
    const std::function<std::vector<int>()>& offeredItems) {
    if (!hasV4l2Device || !MayAddRegionPowerLine(remembered)) return remembered;
    const std::optional<MainsFrequency> frequency = region();
    if (!frequency) return remembered;
    return WithRegionPowerLine(remembered, offeredItems(), frequency);
}

}  // namespace camera

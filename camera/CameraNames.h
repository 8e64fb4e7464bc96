// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides the names cameras are listed under: a display name that several cameras share is
// numbered "Name", "Name #2", ... in the order of where they are attached, counted as people
// count ports. Pure, any thread.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace camera {

// Given (display name, bus path) pairs in enumeration order, the listed names in listing order:
// a name that several devices report is listed as "Name", "Name #2", ... in natural bus-path
// order (NaturalLess), at the place of its first device. `order` receives, for each listed name,
// the input index.
std::vector<std::string> UniqueNames(
    const std::vector<std::pair<std::string, std::string>>& devices,
    std::vector<std::size_t>* order = nullptr);

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The middle of a control's range, computed wide enough for any range.
#include "camera/ControlDefaults.h"

#include <cstdint>

namespace camera {

int CentredDefault(int minimum, int maximum) {
    return static_cast<int>(std::int64_t(minimum) + (std::int64_t(maximum) - minimum) / 2);
}

}  // namespace camera

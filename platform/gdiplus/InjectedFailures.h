// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The failure a test can give the next GdiplusStartup. The program never fails it:
// InjectedStartupFailure answers "none" here, and only the tests' seam library (tests/seams)
// links in an answer of its own, which takes the place of this one.

#include <optional>

#include "platform/gdiplus/GdiPlusFlat.h"

namespace gdiplus {

// The status this call of GdiplusStartup is to fail with, if any.
std::optional<Status> InjectedStartupFailure();

}  // namespace gdiplus

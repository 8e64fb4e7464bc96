// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one JPEG quality of every snapshot file the program writes, from the window (Snap+Save,
// Save As..., a drag) and from the commands alike.

#include <cstdint>

namespace app {

constexpr std::int32_t kSnapshotJpegQuality = 70;

}  // namespace app

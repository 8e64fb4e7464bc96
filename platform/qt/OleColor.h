// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// OLE colours as controls keep them: 0x00BBGGRR for a colour of its own, 0x800000nn for system
// colour nn (15 button face, 6 window frame, ...), as Qt colours; a system colour is the
// matching colour of the application's palette. GUI thread only.

#include <cstdint>

class QColor;

namespace toolkit {

QColor ColorOf(std::uint32_t oleColor);

}  // namespace toolkit

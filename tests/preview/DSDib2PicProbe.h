// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a test may see of the frame conversion's module state (DSDib2Pic::ModuleState).

#include "session/DSDib2Pic.h"

namespace DSDib2Pic {

class ModuleStateProbe {
public:
    static gdi::HDC MemoryDC() { return ModuleState::MemoryDC; }
    static gdi::HGDIOBJ PreviousBitmap() { return ModuleState::PreviousBitmap; }
};

}  // namespace DSDib2Pic

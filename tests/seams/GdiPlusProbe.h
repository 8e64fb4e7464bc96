// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a test may see of the GDI+ layer's state, for leak checks.

#include <cstddef>

#include "platform/gdiplus/GdiPlusFlat.h"

namespace gdiplus {

class GpImageProbe {
public:
    // How many images have been created and not yet disposed of.
    static std::size_t LiveImageCount() { return GpImage::LiveCount(); }
};

}  // namespace gdiplus

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Turns a packed DIB (BITMAPINFOHEADER, colour table, bits) into a picture that owns a copy of
// the pixels in a new DIB section. GUI thread only; one conversion at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/ole/Ole.h"

namespace DSDib2Pic {

// The picture, or nullptr when none could be made. The header is not trusted: a header whose
// figures are out of range, overflow, or point past the end of `frameBuffer` gives nullptr,
// never a read outside the buffer and never an error. The buffer is not modified.
std::shared_ptr<ole::IPictureDisp> PackedDibToPicture(const std::vector<std::int32_t>& frameBuffer);
// The same for a frame buffer that is the memory of `section` (gdi::CreatePixelSection): the DIB
// section is made on the buffer's pixels in place, so they are not copied. The buffer must not
// be written while the picture lives.
std::shared_ptr<ole::IPictureDisp> PackedDibToPicture(std::span<const std::int32_t> frameBuffer,
                                                      gdi::HANDLE section);

// The module's state: the memory DC and the bitmap it had selected before, during one
// conversion; both 0 between conversions. Only the conversion uses it; a test looks at it through
// ModuleStateProbe, which only tests/ defines.
class ModuleState {
    friend std::shared_ptr<ole::IPictureDisp> PackedDibToPicture(
        std::span<const std::int32_t> frameBuffer, gdi::HANDLE section);
    friend class ModuleStateProbe;

    static gdi::HDC MemoryDC;
    static gdi::HGDIOBJ PreviousBitmap;
};

}  // namespace DSDib2Pic

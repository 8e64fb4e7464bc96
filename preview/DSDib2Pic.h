#pragma once
// Turns a packed DIB (BITMAPINFOHEADER, colour table, bits) into a picture that owns a copy of
// the pixels in a new DIB section. GUI thread only; one conversion at a time.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/ole/Ole.h"

namespace DSDib2Pic {

// The picture, or nullptr when none could be made. Never reads outside `frameBuffer`.
std::shared_ptr<ole::IPictureDisp> PackedDibToPicture(const std::vector<std::int32_t>& frameBuffer);

// Module state, 0 between conversions.
extern gdi::HDC MemoryDC;
extern gdi::HGDIOBJ PreviousBitmap;

}  // namespace DSDib2Pic

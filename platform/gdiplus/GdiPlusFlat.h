// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The GDI+ flat calls the program uses to write a bitmap as a JPEG file, on libjpeg-turbo.
// Start-up is counted: the calls below need at least one live start-up token, else they return
// GdiplusNotInitialized. Image pointers are checked against the live images, so a stale one
// gives InvalidParameter. GUI thread only.

#include <cstddef>
#include <cstdint>

#include "platform/gdi/Gdi.h"
#include "platform/ole/Ole.h"

namespace gdiplus {

using Status = std::int32_t;
enum : Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    NotImplemented = 6,
    Win32Error = 7,
    FileNotFound = 10,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

using ULONG_PTR = std::uintptr_t;

struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion = 0;  // 1, 2 or 3
    void* DebugEventCallback = nullptr;
    std::int32_t SuppressBackgroundThread = 0;
    std::int32_t SuppressExternalCodecs = 0;
};

// The image objects are opaque; the flat calls create and dispose of them.
class GpImage {
public:
    virtual ~GpImage() = default;

protected:
    GpImage() = default;

private:
    // How many images exist now, for a test's leak check through GpImageProbe, which only
    // tests/ defines.
    friend class GpImageProbe;
    static std::size_t LiveCount();
};
class GpBitmap : public GpImage {
protected:
    GpBitmap() = default;
};

constexpr std::uint32_t EncoderParameterValueTypeLong = 4;

struct EncoderParameter {
    ole::GUID Guid;
    std::uint32_t NumberOfValues;
    std::uint32_t Type;
    void* Value;
};
struct EncoderParameters {
    std::uint32_t Count;
    EncoderParameter Parameter[1];  // Count entries
};

// The JPEG encoder's class ID {557CF401-1A04-11D3-9A73-0000F81EF32E} and the quality
// parameter's ID {1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}.
extern const ole::GUID JpegEncoderClsid;
extern const ole::GUID EncoderQuality;

// A property item of an image: one metadata tag and its value, as the encoder writes it (EXIF
// in a JPEG). `length` counts the value's bytes, an ASCII value's terminating NUL included.
using PROPID = std::uint32_t;
struct PropertyItem {
    PROPID id;
    std::uint32_t length;
    std::uint16_t type;
    void* value;
};
constexpr std::uint16_t PropertyTagTypeASCII = 2;
constexpr PROPID PropertyTagEquipModel = 0x0110;    // the camera's model name
constexpr PROPID PropertyTagSoftwareUsed = 0x0131;  // the program that made the file
constexpr PROPID PropertyTagDateTime = 0x0132;      // "YYYY:MM:DD HH:MM:SS", local time
constexpr PROPID PropertyTagExifDTOrig = 0x9003;    // when the picture was taken, as above

// `output` must be null (no background-thread hooks here).
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

// A bitmap of a DIB section (BI_RGB or BI_BITFIELDS). It shares the section's pixels rather than
// copying them and keeps them alive after the section is deleted. `palette` is not used. The
// bitmap has no resolution until one is set.
Status GdipCreateBitmapFromHBITMAP(gdi::HBITMAP bitmap, gdi::HPALETTE palette, GpBitmap** result);
// Dots per inch, each recorded in the file as a whole number from 1 to 65535: a value that does
// not round into that range (0, negative, not finite) gives InvalidParameter.
Status GdipBitmapSetResolution(GpBitmap* bitmap, float xdpi, float ydpi);
// JPEG only (any other encoder: UnknownImageFormat). The one parameter understood is
// EncoderQuality (one Long value, 0 to 100); without parameters the quality is 75. The file is
// written to a temporary file in the same folder and renamed over `filename` when complete, so a
// failed save leaves no partial file and any earlier file untouched.
Status GdipSaveImageToFile(GpImage* image, const char16_t* filename, const ole::GUID* clsidEncoder,
                           const EncoderParameters* encoderParams);
// Sets an image's property item, replacing one with the same id; a JPEG save writes the items
// as EXIF (an image without any gets none). Only ASCII items of the four tags above are
// understood (others: NotImplemented); the value is copied.
Status GdipSetPropertyItem(GpImage* image, const PropertyItem* item);
Status GdipDisposeImage(GpImage* image);

}  // namespace gdiplus

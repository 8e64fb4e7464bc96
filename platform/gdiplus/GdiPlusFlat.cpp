// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdiplus/GdiPlusFlat.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/gdi/DibRows.h"
#include "platform/gdiplus/ExifBlock.h"
#include "platform/gdiplus/InjectedFailures.h"
#include "platform/gdiplus/JpegEncode.h"
#include "platform/toolkit/Logging.h"
#include "platform/toolkit/ReplacingFile.h"
#include "platform/toolkit/Utf.h"

namespace gdiplus {

const ole::GUID JpegEncoderClsid = {
    0x557CF401, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
const ole::GUID EncoderQuality = {
    0x1D5BE4B5, 0xFA4A, 0x452D, {0x9C, 0xDD, 0x5D, 0xB3, 0x51, 0x05, 0xE7, 0xEB}};

namespace {

constexpr logging::Logger kLog{logging::Area::Export, "GDI+"};

// The one concrete image type here. It owns a share of the DIB section, so the pixels outlive the
// caller's own handle, and it gathers the density and text tags that Save later turns into JPEG
// headers.
class DibBitmap final : public GpBitmap {
public:
    explicit DibBitmap(std::shared_ptr<const gdi::DibSectionInfo> dib) : dib(std::move(dib)) {}
    std::shared_ptr<const gdi::DibSectionInfo> dib;
    // Both are empty until GdipBitmapSetResolution stores the two together; Save passes a density
    // on only when both are present.
    std::optional<std::uint16_t> xDensity, yDensity;
    std::map<PROPID, std::string> textItems;  // ASCII property items, without their NUL
};

// The state shared by the flat calls: start-up tokens not yet shut down, and images created but
// not yet disposed of. The image set records addresses without owning them; GdipDisposeImage does
// the deleting.
struct Library {
    std::set<ULONG_PTR> tokens;
    // Starts at 1, so the first token handed out is not 0.
    ULONG_PTR nextToken = 1;
    std::set<GpImage*> images;
};

Library& State() {
    static Library* library = new Library;  // never destroyed: a writer may shut down at exit
    return *library;
}

bool Started() {
    return !State().tokens.empty();
}

// Looks the pointer up by address before anything reads through it, so a stale pointer gives null
// instead of being dereferenced. The downcast holds because GdipCreateBitmapFromHBITMAP, which
// adds only DibBitmap objects, is the one place that fills the set.
DibBitmap* Live(GpImage* image) {
    return image && State().images.count(image) ? static_cast<DibBitmap*>(image) : nullptr;
}

// Rounds to a whole number, so 299.7 gives 300. The finite test is needed because a NaN would pass
// both range comparisons, and the upper bound keeps the rounded value within 16 bits.
std::optional<std::uint16_t> Density(float dpi) {
    if (!std::isfinite(dpi) || dpi < 0.5f || dpi >= 65535.5f) return std::nullopt;
    return static_cast<std::uint16_t>(std::lrint(dpi));
}

// The quality the parameters ask for (75 without any), or the status that refuses them.
Status ReadQuality(const EncoderParameters* parameters, int& quality) {
    // Set before the null check, so a call without parameters, or with a Count of 0, keeps this
    // default.
    quality = 75;
    if (!parameters) return Ok;
    for (std::uint32_t i = 0; i < parameters->Count; ++i) {
        const EncoderParameter& parameter = parameters->Parameter[i];
        // An unknown parameter refuses the save rather than being ignored. If the quality is given
        // twice, the later value wins.
        if (!(parameter.Guid == EncoderQuality)) return NotImplemented;
        if (parameter.NumberOfValues != 1 || parameter.Type != EncoderParameterValueTypeLong ||
            !parameter.Value)
            return InvalidParameter;
        // Read as unsigned, so one comparison covers both ends: a Long of -1 becomes 4294967295
        // and is refused as above 100.
        std::uint32_t value = *static_cast<const std::uint32_t*>(parameter.Value);
        if (value > 100) return InvalidParameter;
        quality = static_cast<int>(value);
    }
    return Ok;
}

// Rows straight from the DIB section (32-bit BGRX and 24-bit BGR), or converted into a scratch
// band of kJpegBatch rows (every other format).
struct RowReader {
    const gdi::DibSectionInfo* dib;
    bool direct;
    std::uint8_t* scratch;

    // A positive biHeight means the rows are stored bottom-up. With a height of 100, image row 0
    // is memory row 99; with -100, it is memory row 0.
    std::uint32_t MemoryRow(std::uint32_t imageRow) const {
        auto rows = static_cast<std::uint32_t>(std::abs(dib->header.biHeight));
        return dib->header.biHeight > 0 ? rows - 1 - imageRow : imageRow;
    }
    // The JpegJob::rowsAt callback, with the RowReader as its context. Converted rows overwrite
    // the band from its start on each call, so they hold only until the next one.
    static void RowsAt(void* context, std::uint32_t first, std::uint32_t count,
                       std::uint8_t** rows) {
        auto* reader = static_cast<RowReader*>(context);
        const gdi::DibSectionInfo& dib = *reader->dib;
        const std::size_t bandStride = static_cast<std::size_t>(dib.header.biWidth) * 4;
        for (std::uint32_t i = 0; i < count; ++i) {
            std::uint32_t row = reader->MemoryRow(first + i);
            if (reader->direct) {
                // The cast only satisfies the callback's pointer type; nothing here writes to the
                // section's pixels.
                rows[i] = const_cast<std::uint8_t*>(dib.bits) + std::size_t{row} * dib.stride;
            } else {
                rows[i] = reader->scratch + i * bandStride;
                gdi::RowToBgrx(dib, static_cast<std::int32_t>(row), rows[i]);
            }
        }
    }
};

// Tells whether libjpeg can read the section's rows as they lie, and sets `input` in either case.
// When the answer is false it is Bgrx, the layout RowToBgrx produces in the scratch band. A 32-bit
// section needs exactly these masks; with red and blue swapped, for example, it is converted.
bool DirectInput(const gdi::DibSectionInfo& dib, JpegInput& input) {
    if (dib.header.biBitCount == 24) {
        input = JpegInput::Bgr;
        return true;
    }
    input = JpegInput::Bgrx;
    return dib.header.biBitCount == 32 && dib.redMask == 0xFF0000 && dib.greenMask == 0xFF00 &&
           dib.blueMask == 0xFF;
}

// Narrows errno to the few statuses callers can tell apart; a full disk (ENOSPC), for instance,
// falls to Win32Error.
Status StatusOfErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return FileNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return AccessDenied;
        case ENOMEM:
            return OutOfMemory;
        default:
            return Win32Error;
    }
}

// Builds the job, then the EXIF block, and opens the file only once both are ready, so a refused
// tag set never touches the disk. `reader`, `scratch` and `exif` are locals that the job points
// into, so they must stay alive until EncodeJpeg returns.
Status Save(const DibBitmap& bitmap, const std::string& path, int quality) {
    const gdi::DibSectionInfo& dib = *bitmap.dib;
    JpegJob job;
    job.width = static_cast<std::uint32_t>(dib.header.biWidth);
    job.height = static_cast<std::uint32_t>(std::abs(dib.header.biHeight));
    job.quality = quality;
    if (bitmap.xDensity && bitmap.yDensity) {
        job.hasDensity = true;
        job.xDensity = *bitmap.xDensity;
        job.yDensity = *bitmap.yDensity;
    }
    RowReader reader{&dib, DirectInput(dib, job.input), nullptr};
    std::vector<std::uint8_t> scratch;
    if (!reader.direct) {
        // One batch of rows at 4 bytes per pixel: a width of 1000 takes 16 * 1000 * 4 = 64000
        // bytes.
        scratch.resize(std::size_t{kJpegBatch} * job.width * 4);
        reader.scratch = scratch.data();
    }
    job.rowsAt = &RowReader::RowsAt;
    job.context = &reader;
    // Rows read straight from the section only point into it; converted rows share one band.
    job.rowsFromAnyThread = reader.direct;
    const std::vector<std::uint8_t> exif = ExifBlock(bitmap.textItems);
    if (exif.size() > kMaxExifBlock) {
        kLog.Warning("%s: the EXIF tags take %zu bytes, more than a JPEG marker holds",
                     path.c_str(), exif.size());
        return InvalidParameter;
    }
    // ExifBlock returns an empty block both for no tags and for a failure; having tags to write
    // tells the two apart.
    if (!bitmap.textItems.empty() && exif.empty()) return OutOfMemory;
    job.exif = exif.data();
    job.exifLength = exif.size();

    // The status says little; the log keeps the cause: errno's text, or libjpeg's own message.
    toolkit::ReplacingFile file;
    if (!file.Open(path)) {
        kLog.Warning("cannot create a file beside %s: %s", path.c_str(),
                     std::strerror(file.Error()));
        return StatusOfErrno(file.Error());
    }
    char error[200];
    if (!EncodeJpeg(job, file.Stream(), error)) {
        kLog.Warning("libjpeg could not write %s: %s", path.c_str(), error);
        return Win32Error;
    }
    // Reached only after the whole JPEG is encoded; the earlier returns leave the file
    // uncommitted.
    if (!file.Commit()) {
        kLog.Warning("cannot write %s: %s", path.c_str(), std::strerror(file.Error()));
        return StatusOfErrno(file.Error());
    }
    return Ok;
}

}  // namespace

// Each success hands out a new token, so two start-ups need two shutdowns: after tokens 1 and 2,
// ending 1 leaves the library started.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output) {
    Library& library = State();
    if (std::optional<Status> failure = InjectedStartupFailure()) return *failure;
    if (!token || !input || output) return InvalidParameter;
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
    *token = library.nextToken++;
    library.tokens.insert(*token);
    return Ok;
}

// An unknown or already ended token erases nothing. Live images stay registered and can still be
// disposed of.
void GdiplusShutdown(ULONG_PTR token) {
    State().tokens.erase(token);
}

// The result is nulled before the remaining checks, so a later failure never leaves the caller an
// old pointer.
Status GdipCreateBitmapFromHBITMAP(gdi::HBITMAP bitmap, gdi::HPALETTE /*palette*/,
                                   GpBitmap** result) {
    if (!result) return InvalidParameter;
    *result = nullptr;
    if (!Started()) return GdiplusNotInitialized;
    auto dib = gdi::ShareDibSection(bitmap);
    if (!dib || !gdi::HasReadableRows(*dib)) return InvalidParameter;
    try {
        auto created = std::make_unique<DibBitmap>(std::move(dib));
        // Registered while the unique_ptr still owns the image: if the insertion throws, the image
        // is freed, and the caller receives it only once Live can find it.
        State().images.insert(created.get());
        *result = created.release();
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

Status GdipBitmapSetResolution(GpBitmap* bitmap, float xdpi, float ydpi) {
    if (!Started()) return GdiplusNotInitialized;
    DibBitmap* live = Live(bitmap);
    // Both values are converted before either is stored, so one bad value leaves the earlier
    // resolution whole.
    auto x = Density(xdpi), y = Density(ydpi);
    if (!live || !x || !y) return InvalidParameter;
    live->xDensity = x;
    live->yDensity = y;
    return Ok;
}

Status GdipSaveImageToFile(GpImage* image, const char16_t* filename, const ole::GUID* clsidEncoder,
                           const EncoderParameters* encoderParams) {
    if (!Started()) return GdiplusNotInitialized;
    DibBitmap* live = Live(image);
    if (!live || !filename || !*filename || !clsidEncoder) return InvalidParameter;
    if (!(*clsidEncoder == JpegEncoderClsid)) return UnknownImageFormat;
    int quality;
    if (Status status = ReadQuality(encoderParams, quality); status != Ok) return status;
    auto path = toolkit::Utf16ToUtf8(filename);
    if (!path) return InvalidParameter;
    // The scratch band and the EXIF block are allocated inside Save; running out of memory there
    // becomes a status instead of an exception.
    try {
        return Save(*live, *path, quality);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

Status GdipSetPropertyItem(GpImage* image, const PropertyItem* item) {
    if (!Started()) return GdiplusNotInitialized;
    DibBitmap* live = Live(image);
    // A null value is accepted only with a length of 0, which stores an empty text.
    if (!live || !item || (item->length && !item->value)) return InvalidParameter;
    switch (item->id) {
        case PropertyTagEquipModel:
        case PropertyTagSoftwareUsed:
        case PropertyTagDateTime:
        case PropertyTagExifDTOrig:
            break;
        default:
            return NotImplemented;
    }
    if (item->type != PropertyTagTypeASCII) return NotImplemented;
    std::string text = item->length
                           ? std::string(static_cast<const char*>(item->value), item->length)
                           : std::string();
    // The length may count the terminating NUL: "X100" given with length 5 is stored as 4
    // characters.
    text.resize(std::strlen(text.c_str()));  // up to the first NUL
    try {
        live->textItems[item->id] = std::move(text);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    return Ok;
}

// Works without a live start-up token, so images can be released after shutdown. A second call for
// the same pointer finds nothing and gives InvalidParameter.
Status GdipDisposeImage(GpImage* image) {
    DibBitmap* live = Live(image);
    if (!live) return InvalidParameter;
    State().images.erase(image);
    delete live;
    return Ok;
}

std::size_t GpImage::LiveCount() {
    return State().images.size();
}

}  // namespace gdiplus

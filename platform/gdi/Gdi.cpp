// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdi/Gdi.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/gdi/InjectedFailures.h"
#include "platform/gdi/PixelMemory.h"

namespace gdi {

namespace {

// What every new memory DC has selected, as on Windows: a 1x1 monochrome stock bitmap that
// cannot be deleted and may be selected into any number of DCs.
constexpr HGDIOBJ kStockBitmap = 0x10;

// A DIB section's storage. The description points into it, so handing out a shared_ptr to the
// description keeps the pixels alive.
// Pixel memory is shared: a DIB section made on a pixel section holds the section's memory.
using SharedMemory = std::shared_ptr<PixelMemory>;

struct DibStorage : DibSectionInfo {
    std::vector<RGBQUAD> colorTable;
    // May be larger than the picture: on a pixel section, the picture starts at the caller's
    // offset into it.
    SharedMemory memory;
};

struct MemoryDc {
    HGDIOBJ selected = kStockBitmap;
};
struct Bitmap {
    std::shared_ptr<DibStorage> storage;
    // The DC that holds this bitmap, or 0. It mirrors MemoryDc::selected, so SelectObject and
    // DeleteDC change both sides together; DeleteObject relies on it to refuse a bitmap in use.
    HDC selectedInto = 0;
};
using Object = std::variant<MemoryDc, Bitmap>;

struct HandleTable {
    std::unordered_map<std::int32_t, Object> objects;
    // Open pixel sections by handle: the handle is the address of the shared memory's owner.
    std::unordered_map<HANDLE, SharedMemory> sections;
    // Starts above kStockBitmap and only moves up (0x1000, 0x1004, ...), so erased handles are not
    // given out again.
    std::int32_t next = 0x1000;

    std::int32_t Add(Object object) {
        std::int32_t handle = next;
        next += 4;
        objects.emplace(handle, std::move(object));
        return handle;
    }
    // Null both for an unknown handle and for one of the other kind, so a bitmap passed as a DC
    // fails. The stock bitmap is not in the table and also gives null. The pointer holds until
    // that entry is erased; adding others does not move it.
    template <class Kind>
    Kind* Find(std::int32_t handle) {
        auto found = objects.find(handle);
        return found == objects.end() ? nullptr : std::get_if<Kind>(&found->second);
    }
};

HandleTable& Table() {
    static HandleTable table;
    return table;
}

// Shifted down, an unbroken run of ones plus 1 is a power of two: 0x7E0 becomes 0x3F, then 0x40. A
// mask of 5 gives 6, which has two bits set. The sum is 64-bit so that 0xFFFFFFFF does not wrap to
// 0.
bool IsContiguousMask(std::uint32_t mask) {
    return mask != 0 &&
           std::has_single_bit((static_cast<std::uint64_t>(mask) >> std::countr_zero(mask)) + 1);
}

// For 4 bits per pixel, biClrUsed 0 or 20 gives 16 entries and 10 gives 10. Call it only for a
// header that Layout accepted with a non-zero stride: the bit count of an opaque format is
// unchecked and could make the shift invalid.
int ColorTableEntries(const BITMAPINFOHEADER& header) {
    if (header.biBitCount > 8) return 0;  // a table there only hints at a palette
    std::uint32_t full = 1u << header.biBitCount;
    return static_cast<int>(header.biClrUsed == 0 || header.biClrUsed > full ? full
                                                                             : header.biClrUsed);
}

bool MasksFollowHeader(const BITMAPINFOHEADER& header) {
    // Version 2 and later headers (52 bytes and more) carry the masks inside.
    return header.biCompression == BI_BITFIELDS && header.biSize < 52;
}

// Bytes per row and bytes of pixel memory for a header CreateDIBSection accepts; false when it
// refuses the header.
bool Layout(const BITMAPINFOHEADER& header, std::int32_t& stride, std::size_t& size) {
    if (header.biSize < 40 || header.biSize > 124) return false;
    // The smallest 32-bit height is refused because it has no positive counterpart, and RowToBgrx
    // takes abs of the height.
    if (header.biWidth <= 0 || header.biHeight == 0 ||
        header.biHeight == std::numeric_limits<std::int32_t>::min())
        return false;
    constexpr std::uint64_t kLargest = std::numeric_limits<std::int32_t>::max();
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) {
        // An opaque format (a FOURCC): only its byte size is known.
        if (header.biSizeImage == 0 || header.biSizeImage > kLargest) return false;
        // Stride 0 marks the format as opaque: later code then skips the colour table, and
        // HasReadableRows answers false.
        stride = 0;
        size = header.biSizeImage;
        return true;
    }
    switch (header.biBitCount) {
        case 16:
        case 32:
            break;
        case 1:
        case 4:
        case 8:
        case 24:
            if (header.biCompression == BI_RGB) break;
            [[fallthrough]];
        default:
            return false;
    }
    // Rounds each row up to whole 4-byte units: 5 pixels of 24 bits are 120 bits, so (120 + 31) /
    // 32 * 4 = 16 bytes.
    std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(header.biBitCount) * header.biWidth + 31) / 32 * 4;
    std::uint64_t rows =
        header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
    // Both limits matter: the first makes the stride fit its 32-bit field and keeps the 64-bit
    // product from overflowing, the second bounds the whole picture.
    if (rowBytes > kLargest || rowBytes * rows > kLargest) return false;
    stride = static_cast<std::int32_t>(rowBytes);
    size = static_cast<std::size_t>(rowBytes * rows);
    return true;
}

void DefaultMasks(DibSectionInfo& info) {
    if (info.header.biBitCount == 16) {
        info.redMask = 0x7C00, info.greenMask = 0x03E0, info.blueMask = 0x001F;
    } else {
        info.redMask = 0xFF0000, info.greenMask = 0x00FF00, info.blueMask = 0x0000FF;
    }
}

}  // namespace

// An 8-bit BI_RGB header of 40 bytes with biClrUsed 0 gives 40 + 256 * 4 = 1064; a 16-bit
// BI_BITFIELDS one gives 40 + 12 = 52.
std::size_t BitmapInfoBytes(const BITMAPINFOHEADER& header, std::uint32_t usage) {
    std::int32_t stride;
    std::size_t size;
    if (usage != DIB_RGB_COLORS || !Layout(header, stride, size)) return 0;
    std::size_t bytes = header.biSize;
    if (MasksFollowHeader(header)) bytes += 3 * sizeof(std::uint32_t);
    if (stride != 0) bytes += ColorTableEntries(header) * sizeof(RGBQUAD);
    return bytes;
}

HDC CreateCompatibleDC(HDC dc) {
    HandleTable& table = Table();
    if (InjectedFailure(Operation::CreateCompatibleDC)) return 0;
    // The given DC is only checked; the new one takes nothing from it.
    if (dc != 0 && !table.Find<MemoryDc>(dc)) return 0;
    return table.Add(MemoryDc{});
}

namespace {

// Builds the whole bitmap before adding it to the table, so a refusal on the way leaves no handle
// behind and `bits` unset; the storage frees itself. Allocation may throw bad_alloc, which
// CreateDIBSection turns into 0.
HBITMAP NewDibSection(HandleTable& table, const void* bitmapInfo, std::uint32_t usage, void** bits,
                      const SharedMemory& section, std::uint32_t offset) {
    BITMAPINFOHEADER header;
    // Copied out because the caller's pointer need not be aligned for the struct.
    std::memcpy(&header, bitmapInfo, sizeof header);
    if (BitmapInfoBytes(header, usage) == 0) return 0;

    auto storage = std::make_shared<DibStorage>();
    DibSectionInfo& info = *storage;
    info = DibSectionInfo{};
    info.header = header;
    Layout(header, info.stride, info.size);
    // Replaces the caller's value, which for an uncompressed format may be 0 or wrong, with the
    // computed size.
    info.header.biSizeImage = static_cast<std::uint32_t>(info.size);
    DefaultMasks(info);

    // Points at the next unread part after the header: first the masks, if they follow it, then
    // the colour table.
    const auto* after = static_cast<const std::uint8_t*>(bitmapInfo) + header.biSize;
    if (header.biCompression == BI_BITFIELDS) {
        const auto* masks =
            MasksFollowHeader(header) ? after : static_cast<const std::uint8_t*>(bitmapInfo) + 40;
        std::memcpy(&info.redMask, masks, 4);
        std::memcpy(&info.greenMask, masks + 4, 4);
        std::memcpy(&info.blueMask, masks + 8, 4);
        // Masks of a 16-bit format must lie within its low 16 bits, so 0x1F0000 is refused there.
        std::uint32_t limit = header.biBitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        for (std::uint32_t mask : {info.redMask, info.greenMask, info.blueMask})
            if (!IsContiguousMask(mask) || (mask & ~limit) != 0) return 0;
        if (MasksFollowHeader(header)) after += 3 * sizeof(std::uint32_t);
    }
    if (info.stride != 0) {
        storage->colorTable.resize(ColorTableEntries(header));
        if (!storage->colorTable.empty())
            std::memcpy(storage->colorTable.data(), after,
                        storage->colorTable.size() * sizeof(RGBQUAD));
    }
    info.colors = storage->colorTable.empty() ? nullptr : storage->colorTable.data();
    info.colorCount = static_cast<int>(storage->colorTable.size());

    std::uint8_t* pixels;
    if (section) {
        // The offset is checked against the section's size first, so the subtraction cannot wrap.
        // With 1000 bytes and offset 400, a picture may take up to 600.
        if (offset % 4 != 0 || offset > section->get_deleter().bytes ||
            info.size > section->get_deleter().bytes - offset)
            return 0;
        storage->memory = section;
        pixels = section->get() + offset;
    } else {
        storage->memory = std::make_shared<PixelMemory>(AllocatePixelMemory(info.size));
        if (!*storage->memory) return 0;
        pixels = storage->memory->get();
    }
    info.bits = pixels;

    HBITMAP handle = table.Add(Bitmap{storage, 0});
    if (bits) *bits = pixels;
    return handle;
}

}  // namespace

HANDLE CreatePixelSection(std::size_t bytes) {
    try {
        auto memory = std::make_shared<PixelMemory>(AllocatePixelMemory(bytes, Fill::AsLeft));
        if (!*memory) return nullptr;
        // Must be read before the next line moves the pointer away. It is the address of the
        // PixelMemory object, not of the pixels, which SectionMemory gives.
        HANDLE handle = memory.get();
        Table().sections.emplace(handle, std::move(memory));
        return handle;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* SectionMemory(HANDLE section) {
    auto& sections = Table().sections;
    auto found = sections.find(section);
    return found == sections.end() ? nullptr : found->second->get();
}

BOOL CloseHandle(HANDLE section) {
    return Table().sections.erase(section) == 1;
}

HBITMAP CreateDIBSection(HDC dc, const void* bitmapInfo, std::uint32_t usage, void** bits,
                         HANDLE section, std::uint32_t offset) {
    HandleTable& table = Table();
    // Cleared before any check, so every failure leaves the caller with null rather than an old
    // pointer.
    if (bits) *bits = nullptr;
    if (InjectedFailure(Operation::CreateDIBSection)) return 0;
    if (!bitmapInfo || (dc != 0 && !table.Find<MemoryDc>(dc))) return 0;
    SharedMemory sectionMemory;
    if (section) {
        auto found = table.sections.find(section);
        if (found == table.sections.end()) return 0;
        // This copy adds a holder, which the new bitmap keeps after CloseHandle drops the table's
        // own.
        sectionMemory = found->second;
    }
    try {
        return NewDibSection(table, bitmapInfo, usage, bits, sectionMemory, offset);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

BOOL GdiFlush() {
    return 1;
}

// All checks come before the first change, so a failed call leaves the DC and both bitmaps as they
// were.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    HandleTable& table = Table();
    if (InjectedFailure(Operation::SelectObject)) return 0;
    MemoryDc* memoryDc = table.Find<MemoryDc>(dc);
    if (!memoryDc) return 0;
    Bitmap* bitmap = nullptr;
    if (object != kStockBitmap) {
        bitmap = table.Find<Bitmap>(object);
        if (!bitmap || (bitmap->selectedInto != 0 && bitmap->selectedInto != dc)) return 0;
    }
    HGDIOBJ previous = memoryDc->selected;
    // Clear the old bitmap before marking the new one: when the same bitmap is selected again, the
    // other order would leave it marked as free.
    if (Bitmap* old = table.Find<Bitmap>(previous)) old->selectedInto = 0;
    memoryDc->selected = object;
    if (bitmap) bitmap->selectedInto = dc;
    return previous;
}

BOOL DeleteDC(HDC dc) {
    HandleTable& table = Table();
    MemoryDc* memoryDc = table.Find<MemoryDc>(dc);
    if (!memoryDc) return 0;
    // Frees the bitmap for DeleteObject or another DC; the bitmap itself is kept. This must
    // precede the erase, which destroys what memoryDc points to.
    if (Bitmap* selected = table.Find<Bitmap>(memoryDc->selected)) selected->selectedInto = 0;
    table.objects.erase(dc);
    return 1;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (object == kStockBitmap) return 1;  // stock objects are never deleted; asking is harmless
    HandleTable& table = Table();
    Bitmap* bitmap = table.Find<Bitmap>(object);
    if (!bitmap || bitmap->selectedInto != 0) return 0;
    // Drops only the table's share; pixels handed out by ShareDibSection stay alive.
    table.objects.erase(object);
    return 1;
}

void RtlMoveMemory(void* destination, const void* source, std::size_t bytes) {
    // memmove needs valid pointers even for zero bytes, so an empty copy with null pointers is
    // skipped here.
    if (bytes != 0) std::memmove(destination, source, bytes);
}

bool DescribeDibSection(HBITMAP bitmap, DibSectionInfo& info) {
    Bitmap* found = Table().Find<Bitmap>(bitmap);
    if (!found) return false;
    // Copies the description alone, without a share: its colors and bits pointers are valid only
    // while the storage lives.
    info = *found->storage;
    return true;
}

std::shared_ptr<const DibSectionInfo> ShareDibSection(HBITMAP bitmap) {
    Bitmap* found = Table().Find<Bitmap>(bitmap);
    if (!found) return nullptr;
    // The pointer to the base part still owns the whole DibStorage, colour table included.
    return found->storage;
}

std::size_t LiveObjectCount() {
    // A closed section is no longer counted, even while a bitmap still holds its memory.
    return Table().objects.size() + Table().sections.size();
}

}  // namespace gdi

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/ole/Ole.h"

#include <new>
#include <optional>

#include "platform/ole/InjectedFailures.h"

namespace ole {

// Wraps a bitmap handle in a shared picture object, and parses the text form of a GUID.
// OleCreatePictureIndirect checks its arguments before it builds a Picture, whose last shared_ptr
// decides when an owned bitmap is deleted. CLSIDFromString checks length and punctuation first,
// which lets ReadHex index the text without bounds checks. Both report failure through their
// HRESULT.
const GUID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const GUID IID_IPictureDisp = {
    0x7BF80981, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

namespace {

class Picture : public IPictureDisp {
public:
    Picture(gdi::HBITMAP bitmap, gdi::HPALETTE palette, bool own)
        : bitmap_(bitmap), palette_(palette), own_(own) {}
    ~Picture() override {
        // The handle is not a copy: without ownership, the caller must keep the bitmap alive for
        // as long as the picture is used.
        if (own_) gdi::DeleteObject(bitmap_);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    OLE_HANDLE Handle() const override { return bitmap_; }
    OLE_HANDLE hPal() const override { return palette_; }

private:
    gdi::HBITMAP bitmap_;
    gdi::HPALETTE palette_;
    bool own_;
};

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads `digits` hex digits at `text[at]`.
bool ReadHex(const std::u16string& text, std::size_t at, int digits, std::uint64_t& value) {
    value = 0;
    for (int i = 0; i < digits; ++i) {
        int digit = HexDigit(text[at + i]);
        if (digit < 0) return false;
        // Each digit shifts the earlier ones up by four bits: "1F" gives 1, then 1 << 4 | 15 = 31.
        // Up to 16 digits fit.
        value = value << 4 | static_cast<unsigned>(digit);
    }
    return true;
}

}  // namespace

HRESULT OleCreatePictureIndirect(const PICTDESC& desc, const GUID& riid, bool own,
                                 std::shared_ptr<IPictureDisp>& picture) {
    // Cleared before any check, so every failure leaves the caller with a null picture.
    picture.reset();
    if (std::optional<HRESULT> failure = InjectedPictureFailure()) return *failure;
    if (desc.cbSizeofstruct != sizeof(PICTDESC) || desc.picType != PICTYPE_BITMAP)
        return E_INVALIDARG;
    gdi::DibSectionInfo info;
    if (!gdi::DescribeDibSection(desc.hbitmap, info)) return E_INVALIDARG;
    if (!(riid == IID_IDispatch || riid == IID_IPictureDisp)) return E_NOINTERFACE;
    try {
        // Ownership passes only here. On an earlier return, or when this allocation fails, no
        // Picture exists to delete the bitmap, and it stays the caller's even with `own` set.
        picture = std::make_shared<Picture>(desc.hbitmap, desc.hpal, own);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CLSIDFromString(const std::u16string& text, GUID& guid) {
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' ||
        text[14] != u'-' || text[19] != u'-' || text[24] != u'-')
        return CO_E_CLASSSTRING;
    // Filled in locally and copied out at the end, so text that fails halfway leaves `guid`
    // unchanged.
    GUID parsed{};
    std::uint64_t value;
    if (!ReadHex(text, 1, 8, value)) return CO_E_CLASSSTRING;
    parsed.Data1 = static_cast<std::uint32_t>(value);
    if (!ReadHex(text, 10, 4, value)) return CO_E_CLASSSTRING;
    parsed.Data2 = static_cast<std::uint16_t>(value);
    if (!ReadHex(text, 15, 4, value)) return CO_E_CLASSSTRING;
    parsed.Data3 = static_cast<std::uint16_t>(value);
    // Where each byte's two digits start. The step from 22 to 25 skips the dash at 24, and the
    // last pair, 35 and 36, ends just before the closing brace at 37.
    static constexpr std::size_t kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!ReadHex(text, kByteAt[i], 2, value)) return CO_E_CLASSSTRING;
        parsed.Data4[i] = static_cast<std::uint8_t>(value);
    }
    guid = parsed;
    return S_OK;
}

}  // namespace ole

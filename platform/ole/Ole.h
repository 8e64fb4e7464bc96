// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// OLE Automation pictures and GUID parsing. A picture made with own = true owns its bitmap and
// deletes it with its last reference. GUI thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/toolkit/HResult.h"

namespace ole {

using namespace hresult;
using OLE_HANDLE = std::int32_t;

struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
    friend bool operator==(const GUID&, const GUID&) = default;
};

constexpr std::uint32_t PICTYPE_BITMAP = 1;

struct PICTDESC {
    std::uint32_t cbSizeofstruct;
    std::uint32_t picType;
    gdi::HBITMAP hbitmap;
    gdi::HPALETTE hpal;
};
static_assert(sizeof(PICTDESC) == 16);

class IPictureDisp {
public:
    virtual ~IPictureDisp() = default;
    virtual OLE_HANDLE Handle() const = 0;
    virtual OLE_HANDLE hPal() const = 0;
};

// IID_IDispatch and IID_IPictureDisp.
extern const GUID IID_IDispatch;
extern const GUID IID_IPictureDisp;

// A picture of a bitmap: desc must be 16 bytes, PICTYPE_BITMAP, with a live bitmap handle
// (E_INVALIDARG otherwise); riid is IID_IDispatch or IID_IPictureDisp (E_NOINTERFACE otherwise).
HRESULT OleCreatePictureIndirect(const PICTDESC& desc, const GUID& riid, bool own,
                                 std::shared_ptr<IPictureDisp>& picture);

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; S_OK or CO_E_CLASSSTRING.
HRESULT CLSIDFromString(const std::u16string& text, GUID& guid);

}  // namespace ole

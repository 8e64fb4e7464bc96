#pragma once
// OLE Automation pictures and GUID parsing. A picture made with own = true owns its bitmap and
// deletes it with its last reference.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdi/Gdi.h"

namespace ole {

using HRESULT = std::int32_t;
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

class IPictureDisp {
public:
    virtual ~IPictureDisp() = default;
    virtual OLE_HANDLE Handle() const = 0;
    virtual OLE_HANDLE hPal() const = 0;
};

// IID_IDispatch and IID_IPictureDisp.
extern const GUID IID_IDispatch;
extern const GUID IID_IPictureDisp;

HRESULT OleCreatePictureIndirect(const PICTDESC& desc, const GUID& riid, bool own,
                                 std::shared_ptr<IPictureDisp>& picture);

// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; S_OK or CO_E_CLASSSTRING.
HRESULT CLSIDFromString(const std::u16string& text, GUID& guid);

}  // namespace ole

#include "export/GPP2J.h"

#include <exception>
#include <optional>
#include <utility>

#include "platform/toolkit/PlatformError.h"
#include "platform/toolkit/Utf.h"

namespace {

// The encoder's wide file name; raises error 5 for bytes that are not UTF-8.
std::u16string WideFileName(const std::string& text) {
    std::optional<std::u16string> wide = toolkit::Utf8ToUtf16(text);
    if (!wide)
        throw toolkit::PlatformError(toolkit::kInvalidArgument, "GPP2J",
                                     "Invalid procedure call or argument");
    return std::move(*wide);
}

// Disposes of the encoder's bitmap on every path out of a save.
struct BitmapDisposer {
    void operator()(gdiplus::GpBitmap* bitmap) const { gdiplus::GdipDisposeImage(bitmap); }
};
using OwnedBitmap = std::unique_ptr<gdiplus::GpBitmap, BitmapDisposer>;

}  // namespace

GPP2J::GPP2J() {
    ole::CLSIDFromString(u"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", QualityParamGuid);
    ole::CLSIDFromString(u"{557CF401-1A04-11D3-9A73-0000F81EF32E}", JpegEncoderClsid);
    StartupInput.GdiplusVersion = 1;
    Started = gdiplus::GdiplusStartup(&StartupToken, &StartupInput, nullptr) == gdiplus::Ok;
}

GPP2J::~GPP2J() {
    if (Started) gdiplus::GdiplusShutdown(StartupToken);
}

bool GPP2J::JpegSaveFromPicture(const std::shared_ptr<ole::IPictureDisp>& picture,
                                std::int32_t Quality, const std::string& FileName, float xdpi,
                                float ydpi) {
    if (!Started || !picture) return false;
    // A failure anywhere in a save is its result, never an error for the caller: the bitmap is
    // disposed of and the answer is false.
    try {
        ole::OLE_HANDLE handle = picture->Handle();
        ole::OLE_HANDLE palette = picture->hPal();
        gdiplus::GpBitmap* created = nullptr;
        if (gdiplus::GdipCreateBitmapFromHBITMAP(handle, palette, &created) != gdiplus::Ok)
            return false;
        OwnedBitmap bitmap(created);
        if (xdpi != 0 && gdiplus::GdipBitmapSetResolution(bitmap.get(), xdpi, ydpi) != gdiplus::Ok)
            return false;

        std::int32_t quality = Quality;
        gdiplus::EncoderParameters parameters{};
        parameters.Count = 1;
        parameters.Parameter[0].Guid = QualityParamGuid;
        parameters.Parameter[0].NumberOfValues = 1;
        parameters.Parameter[0].Type = gdiplus::EncoderParameterValueTypeLong;
        parameters.Parameter[0].Value = &quality;
        std::u16string wideName = WideFileName(FileName);
        return gdiplus::GdipSaveImageToFile(bitmap.get(), wideName.c_str(), &JpegEncoderClsid,
                                            &parameters) == gdiplus::Ok;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {
std::unique_ptr<GPP2J>& Shared() {
    static std::unique_ptr<GPP2J> writer;
    return writer;
}
}  // namespace

GPP2J& GPP2J::SharedWriter() {
    if (!Shared()) Shared() = std::make_unique<GPP2J>();
    return *Shared();
}

bool GPP2J::SharedWriterExists() {
    return Shared() != nullptr;
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "export/GPP2J.h"

#include <ctime>
#include <exception>
#include <optional>
#include <utility>

#include "platform/toolkit/Logging.h"
#include "platform/toolkit/PlatformError.h"
#include "platform/toolkit/Utf.h"

namespace {

// Saves a picture as a JPEG through GDI+'s flat calls. The constructor starts the library and
// parses the two GUIDs that a save hands to the encoder. A save then makes a bitmap from the
// picture's handles, gives it resolution and tags, and encodes it to the file name as UTF-16. A
// step that fails is logged and ends the save with false.
constexpr logging::Logger kLog{logging::Area::Export, "GPP2J"};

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

// EXIF's form of a time: "YYYY:MM:DD HH:MM:SS", local time.
std::string ExifTime(std::chrono::system_clock::time_point time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    // Room for exactly 19 characters and the NUL, as in "2026:01:02 03:04:05". When the time
    // cannot be converted the text stays empty, and SetTags then leaves both time tags out.
    char text[20] = "";
    if (localtime_r(&seconds, &local))
        std::strftime(text, sizeof text, "%Y:%m:%d %H:%M:%S", &local);
    return text;
}

// The tags every saved file carries, in the encoder's property items.
gdiplus::Status SetTags(gdiplus::GpBitmap* bitmap, const GPP2J::PictureFacts& facts) {
    const std::string taken = ExifTime(facts.taken);
    // The array owns the strings, so the pointers put into the items below stay valid through each
    // call.
    const std::pair<gdiplus::PROPID, std::string> tags[] = {
        {gdiplus::PropertyTagSoftwareUsed, "Stillframe " STILLFRAME_VERSION},
        {gdiplus::PropertyTagDateTime, taken},
        {gdiplus::PropertyTagExifDTOrig, taken},
        {gdiplus::PropertyTagEquipModel, facts.camera},
    };
    for (const auto& [id, text] : tags) {
        if (text.empty()) continue;
        // The length counts the closing NUL: a camera named "Cam" gives 4. The item's value
        // pointer is not const, hence the cast.
        gdiplus::PropertyItem item{id, static_cast<std::uint32_t>(text.size() + 1),
                                   gdiplus::PropertyTagTypeASCII, const_cast<char*>(text.c_str())};
        if (gdiplus::Status status = gdiplus::GdipSetPropertyItem(bitmap, &item);
            status != gdiplus::Ok)
            return status;
    }
    return gdiplus::Ok;
}

}  // namespace

GPP2J::GPP2J() {
    ole::CLSIDFromString(u"{1D5BE4B5-FA4A-452D-9CDD-5DB35105E7EB}", QualityParamGuid);
    ole::CLSIDFromString(u"{557CF401-1A04-11D3-9A73-0000F81EF32E}", JpegEncoderClsid);
    StartupInput.GdiplusVersion = 1;
    const gdiplus::Status status = gdiplus::GdiplusStartup(&StartupToken, &StartupInput, nullptr);
    // Decides two things later: whether a save goes ahead, and whether the destructor has a start
    // to undo with this token.
    Started = status == gdiplus::Ok;
    if (!Started) kLog.Warning("GDI+ did not start (status %d); no JPEG can be saved", status);
}

GPP2J::~GPP2J() {
    if (Started) gdiplus::GdiplusShutdown(StartupToken);
}

bool GPP2J::JpegSaveFromPicture(const std::shared_ptr<ole::IPictureDisp>& picture,
                                std::int32_t Quality, const std::string& FileName, float xdpi,
                                float ydpi, const PictureFacts& facts) {
    if (!Started || !picture) {
        kLog.Warning("%s is not saved: %s", FileName.c_str(),
                     Started ? "there is no picture" : "GDI+ did not start");
        return false;
    }
    // Always answers false, so a failing step can log and leave the save in one return statement.
    auto failed = [&FileName](const char* step, gdiplus::Status status) {
        kLog.Warning("%s is not saved: %s failed with GDI+ status %d", FileName.c_str(), step,
                     status);
        return false;
    };
    // A failure anywhere in a save is its result, never an error for the caller: the bitmap is
    // disposed of and the answer is false.
    try {
        ole::OLE_HANDLE handle = picture->Handle();
        ole::OLE_HANDLE palette = picture->hPal();
        gdiplus::GpBitmap* created = nullptr;
        gdiplus::Status status = gdiplus::GdipCreateBitmapFromHBITMAP(handle, palette, &created);
        if (status != gdiplus::Ok) return failed("GdipCreateBitmapFromHBITMAP", status);
        // Owned only once creation succeeded; from here an early return or an exception disposes
        // of the bitmap.
        OwnedBitmap bitmap(created);
        if (xdpi != 0 &&
            (status = gdiplus::GdipBitmapSetResolution(bitmap.get(), xdpi, ydpi)) != gdiplus::Ok)
            return failed("GdipBitmapSetResolution", status);
        // Tags belong to the bitmap, so they must be set before the save call that writes it out.
        if ((status = SetTags(bitmap.get(), facts)) != gdiplus::Ok)
            return failed("GdipSetPropertyItem", status);

        // The parameter below holds a pointer to this local, not its value, so it must live until
        // the save call returns. The number is passed on with no range check here.
        std::int32_t quality = Quality;
        gdiplus::EncoderParameters parameters{};
        parameters.Count = 1;
        parameters.Parameter[0].Guid = QualityParamGuid;
        parameters.Parameter[0].NumberOfValues = 1;
        parameters.Parameter[0].Type = gdiplus::EncoderParameterValueTypeLong;
        parameters.Parameter[0].Value = &quality;
        // Converted before the encoder is called: a name that is not UTF-8 throws here, ends in
        // the catch below, and no file is touched.
        std::u16string wideName = WideFileName(FileName);
        status = gdiplus::GdipSaveImageToFile(bitmap.get(), wideName.c_str(), &JpegEncoderClsid,
                                              &parameters);
        return status == gdiplus::Ok || failed("GdipSaveImageToFile", status);
    } catch (const std::exception& failure) {
        kLog.Warning("%s is not saved: %s", FileName.c_str(), failure.what());
        return false;
    }
}

namespace {
std::unique_ptr<GPP2J>& Shared() {
    static std::unique_ptr<GPP2J> writer;
    return writer;
}
}  // namespace

// The pointer is filled once, even when the library failed to start: later calls get the same
// object, whose saves then answer false. Nothing here locks the check and the creation, so callers
// stay on one thread.
GPP2J& GPP2J::SharedWriter() {
    if (!Shared()) Shared() = std::make_unique<GPP2J>();
    return *Shared();
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Writes a picture to a file as a JPEG of a given quality, with an optional resolution.
// The program keeps one shared instance (SharedWriter), created at the first save and kept until
// the program ends. GUI thread only.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/ole/Ole.h"

// What a saved file tells photo managers about its picture, as EXIF tags: when it was taken
// (DateTime and DateTimeOriginal, in local time) and by which camera (Model; left out when
// empty). Every file also names the program (Software, "Stillframe <version>").
struct PictureFacts {
    std::string camera;
    std::chrono::system_clock::time_point taken = std::chrono::system_clock::now();
};

class GPP2J {
public:
    using PictureFacts = ::PictureFacts;

    GPP2J();   // starts the encoder library; a failed start is not retried
    ~GPP2J();  // shuts it down if it started
    GPP2J(const GPP2J&) = delete;
    GPP2J& operator=(const GPP2J&) = delete;

    // True when the file was written; false on every failure (then no file was written and any
    // earlier file of that name is untouched). Without a start it returns false without reading
    // the picture. `FileName` is a UTF-8 path; `xdpi` 0 sets no resolution, whatever `ydpi`
    // is. `picture` must not be null (null gives false). `facts` default to now and no camera.
    bool JpegSaveFromPicture(const std::shared_ptr<ole::IPictureDisp>& picture,
                             std::int32_t Quality, const std::string& FileName, float xdpi = 0,
                             float ydpi = 0, const PictureFacts& facts = {});

    // The program's one writer, created on first use and kept until the program ends.
    static GPP2J& SharedWriter();

private:
    ole::GUID QualityParamGuid{};
    ole::GUID JpegEncoderClsid{};
    gdiplus::GdiplusStartupInput StartupInput{};
    gdiplus::ULONG_PTR StartupToken = 0;
    bool Started = false;
};

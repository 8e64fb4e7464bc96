#pragma once
// Writes a picture to a file as a JPEG of a given quality, with an optional resolution.
// The program keeps one shared instance (SharedWriter), created at the first save.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ole/Ole.h"

class GPP2J {
public:
    GPP2J();   // starts the encoder library
    ~GPP2J();  // shuts it down if it started
    GPP2J(const GPP2J&) = delete;
    GPP2J& operator=(const GPP2J&) = delete;

    // True when the file was written. `picture` must not be null.
    bool JpegSaveFromPicture(const std::shared_ptr<ole::IPictureDisp>& picture, std::int32_t Quality,
                             const std::string& FileName, float xdpi = 0, float ydpi = 0);

    // The program's one writer, created on first use and kept until the program ends.
    static GPP2J& SharedWriter();
    static bool SharedWriterExists();
};

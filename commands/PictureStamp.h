// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// `--stamp`: the stamp module (stillframe-stamp.so, Qt GUI) opened with dlopen, and the stamp
// drawn on a snapshot before it is encoded. Loading the module makes the process's application
// object (a QGuiApplication on the offscreen platform), so it happens before any other; the
// commands without --stamp never load it. GUI thread.

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "stamp/StampModule.h"

namespace ole {
class IPictureDisp;
}

namespace commands {

// Where the module is: beside the running program (the build), else where the package puts it.
std::optional<std::filesystem::path> StampModuleFile();

class PictureStamp {
public:
    // Opens the module and makes the application object with main's own `argc` and `argv`;
    // null with `problem` saying why (no module, an older one, no application).
    static std::unique_ptr<PictureStamp> Load(int* argc, char** argv, std::string& problem);

    // Draws `utf8Text` into the corner of `picture`, a 32-bit DIB section this caller alone
    // holds, before it is encoded; false with `problem` when it could not.
    bool Draw(const ole::IPictureDisp& picture, const std::string& utf8Text,
              std::string& problem) const;

private:
    explicit PictureStamp(StillframeStampPaint paint) : paint_(paint) {}
    StillframeStampPaint paint_;
};

}  // namespace commands

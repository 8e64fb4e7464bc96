// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/PictureStamp.h"

#include <dlfcn.h>
#include <unistd.h>

#include <system_error>

#include "platform/gdi/Gdi.h"
#include "platform/ole/Ole.h"

namespace commands {

std::optional<std::filesystem::path> StampModuleFile() {
    // The running program's own file, not argv[0], which a caller may set to anything.
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::nullopt;
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "stillframe-stamp.so", folder / STILLFRAME_STAMP_FROM_BINDIR}) {
        if (::access(candidate.c_str(), R_OK) == 0) return candidate.lexically_normal();
    }
    return std::nullopt;
}

std::unique_ptr<PictureStamp> PictureStamp::Load(int* argc, char** argv, std::string& problem) {
    const std::optional<std::filesystem::path> file = StampModuleFile();
    if (!file) {
        problem = "the stamp module stillframe-stamp.so is not installed";
        return nullptr;
    }
    // Kept open for the rest of the process: the application object lives in it.
    void* module = ::dlopen(file->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = ::dlerror();
        problem = "the stamp module " + file->string() +
                  " could not be loaded: " + (why ? why : "unknown error");
        return nullptr;
    }
    const auto interface = reinterpret_cast<StillframeStampInterface>(
        ::dlsym(module, STILLFRAME_STAMP_INTERFACE_SYMBOL));
    const auto start =
        reinterpret_cast<StillframeStampStart>(::dlsym(module, STILLFRAME_STAMP_START_SYMBOL));
    const auto paint =
        reinterpret_cast<StillframeStampPaint>(::dlsym(module, STILLFRAME_STAMP_PAINT_SYMBOL));
    if (!interface || !start || !paint || interface() != STILLFRAME_STAMP_INTERFACE) {
        problem = "the stamp module " + file->string() + " belongs to another version";
        return nullptr;
    }
    char why[256] = "";
    if (start(argc, argv, why, sizeof why) != 0) {
        problem = std::string("the stamp module could not start: ") + why;
        return nullptr;
    }
    return std::unique_ptr<PictureStamp>(new PictureStamp(paint));
}

bool PictureStamp::Draw(const ole::IPictureDisp& picture, const std::string& utf8Text,
                        std::string& problem) const {
    gdi::DibSectionInfo dib{};
    if (!gdi::DescribeDibSection(static_cast<gdi::HBITMAP>(picture.Handle()), dib) ||
        dib.header.biBitCount != 32 || dib.stride <= 0 || !dib.bits) {
        problem = "the snapshot is not a picture the stamp can be drawn on";
        return false;
    }
    const int height = dib.header.biHeight < 0 ? -dib.header.biHeight : dib.header.biHeight;
    // As on Windows, a DIB section's pixels are its owner's to write; the snapshot is not shared
    // until it is encoded.
    auto* firstInMemory = const_cast<unsigned char*>(dib.bits);
    // A positive height stores the bottom row first: the top row is then the last in memory.
    const bool bottomUp = dib.header.biHeight > 0;
    const StillframeStampPixels pixels{
        bottomUp ? firstInMemory + std::ptrdiff_t(dib.stride) * (height - 1) : firstInMemory,
        bottomUp ? -std::ptrdiff_t(dib.stride) : std::ptrdiff_t(dib.stride), dib.header.biWidth,
        height};
    char why[256] = "";
    if (paint_(&pixels, utf8Text.c_str(), why, sizeof why) != 0) {
        problem = std::string("the stamp was not drawn: ") + why;
        return false;
    }
    return true;
}

}  // namespace commands

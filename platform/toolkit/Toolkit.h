// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The few window-toolkit services that the program's logic calls. The real implementation is
// Qt (platform/qt/QtToolkit); tests install a recording double (tests/doubles/RecordingToolkit).
// All calls happen on the GUI thread.

#include <cstdint>
#include <memory>
#include <string>

namespace toolkit {

// An opaque 32-bit window handle; the toolkit's implementation maps it to a window
// (platform/qt/WindowHandles.h). 0 means no window.
using WindowHandle = std::int32_t;

enum class MessageIcon { None, Information, Critical };

constexpr const char* kApplicationTitle = "Stillframe";
// The desktop entry's name without ".desktop" (packaging/io.github.stillframe.Stillframe.desktop,
// which the metainfo names as its launchable, and the application's id): the Wayland app id of
// every window.
constexpr const char* kDesktopFileName = "io.github.stillframe.Stillframe";

class Toolkit {
public:
    virtual ~Toolkit() = default;

    // A modal message box with one OK button and the application's title as its caption.
    // Line breaks in `text` are CR LF pairs.
    virtual void MessageBox(const std::string& text, MessageIcon icon) = 0;

    // Twips per pixel of the screen's logical DPI (15 at 96 DPI).
    virtual double TwipsPerPixelX() = 0;
    virtual double TwipsPerPixelY() = 0;

    // The folder where the user keeps pictures, as the desktop sets it (XDG_PICTURES_DIR,
    // ~/Pictures by default), or the home folder when that folder does not exist. No trailing
    // slash.
    virtual std::string PicturesFolder() = 0;

    // Ends the program after an unexpected failure has been reported.
    virtual void EndProgram(int exitCode) = 0;
};

// The toolkit in use; chosen once at start-up (or by a test fixture).
void InstallToolkit(std::shared_ptr<Toolkit> toolkit);
Toolkit& CurrentToolkit();

}  // namespace toolkit

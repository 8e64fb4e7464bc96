// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/ConsoleToolkit.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "platform/toolkit/PicturesFolder.h"

namespace toolkit {

void ConsoleToolkit::MessageBox(const std::string& text, MessageIcon) {
    // Message texts break lines with CR LF; each line becomes one line of the command's own.
    std::string line;
    for (const char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            std::cerr << "stillframe: " << line << '\n';
            line.clear();
        } else {
            line += c;
        }
    }
    if (!line.empty()) std::cerr << "stillframe: " << line << '\n';
}

std::string ConsoleToolkit::PicturesFolder() {
    return DesktopPicturesFolder();
}

void ConsoleToolkit::EndProgram(int exitCode) {
    std::fflush(nullptr);
    ::_exit(exitCode);
}

}  // namespace toolkit

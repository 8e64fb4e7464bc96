// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The toolkit of the commands, which have no window: a message goes to stderr as one line per
// text line, the screen is taken as 96 DPI, and the pictures folder is the desktop's.

#include "platform/toolkit/Toolkit.h"

namespace toolkit {

class ConsoleToolkit : public Toolkit {
public:
    void MessageBox(const std::string& text, MessageIcon icon) override;
    double TwipsPerPixelX() override { return kTwipsAt96Dpi; }
    double TwipsPerPixelY() override { return kTwipsAt96Dpi; }
    std::string PicturesFolder() override;
    void EndProgram(int exitCode) override;

private:
    static constexpr double kTwipsAt96Dpi = 15.0;
};

}  // namespace toolkit

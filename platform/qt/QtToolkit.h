// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window-toolkit services on Qt Widgets.

#include "platform/toolkit/Toolkit.h"

namespace qtplatform {

class QtToolkit : public toolkit::Toolkit {
public:
    void MessageBox(const std::string& text, toolkit::MessageIcon icon) override;
    double TwipsPerPixelX() override;
    double TwipsPerPixelY() override;
    std::string PicturesFolder() override;
    void EndProgram(int exitCode) override;
};

}  // namespace qtplatform

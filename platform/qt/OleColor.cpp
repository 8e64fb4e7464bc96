// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/OleColor.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <iterator>

namespace toolkit {

namespace {

// The palette role that stands for a system colour index (the low byte of 0x800000nn).
QPalette::ColorRole SystemColorRole(std::uint32_t index) {
    static constexpr QPalette::ColorRole kRoles[] = {
        QPalette::Mid,              // scroll bar
        QPalette::Dark,             // desktop
        QPalette::Highlight,        // active caption
        QPalette::Mid,              // inactive caption
        QPalette::Window,           // menu
        QPalette::Base,             // window
        QPalette::WindowText,       // window frame
        QPalette::WindowText,       // menu text
        QPalette::Text,             // window text
        QPalette::HighlightedText,  // caption text
        QPalette::Button,           // active border
        QPalette::Button,           // inactive border
        QPalette::Dark,             // application workspace
        QPalette::Highlight,        // highlight
        QPalette::HighlightedText,  // highlighted text
        QPalette::Button,           // button face
        QPalette::Mid,              // button shadow
        QPalette::PlaceholderText,  // grey text
        QPalette::ButtonText,       // button text
        QPalette::WindowText,       // inactive caption text
        QPalette::Light,            // button highlight
        QPalette::Shadow,           // 3D dark shadow
        QPalette::Midlight,         // 3D light
        QPalette::ToolTipText,      // info text
        QPalette::ToolTipBase,      // info background
    };
    return index < std::size(kRoles) ? kRoles[index] : QPalette::Button;
}

}  // namespace

QColor ColorOf(std::uint32_t oleColor) {
    if (oleColor & 0x80000000u)
        return QApplication::palette().color(SystemColorRole(oleColor & 0xFFu));
    return QColor(oleColor & 0xFF, (oleColor >> 8) & 0xFF, (oleColor >> 16) & 0xFF);
}

}  // namespace toolkit

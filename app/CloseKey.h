// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Alt+F4 asks a window to close, as its control menu's Close does. A window manager normally
// takes the key first; without one (a kiosk, a virtual display) the window handles it itself.

class QWidget;

namespace app {
void AddCloseKey(QWidget* window);
}

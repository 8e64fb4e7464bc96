// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The toolkit's window handles (toolkit::WindowHandle) as Qt widgets: a widget gets a stable
// handle the first time it is asked for; the handle is forgotten when the widget is destroyed.
// GUI thread only.

#include "platform/toolkit/Toolkit.h"

class QWidget;

namespace toolkit {

// 0 for a null widget.
WindowHandle HandleOf(QWidget* widget);
// nullptr for 0, an unknown handle, or one whose widget is gone.
QWidget* WidgetFromHandle(WindowHandle handle);

}  // namespace toolkit

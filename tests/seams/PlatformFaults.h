// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Failures a test gives the next call of the platform's GDI, OLE and GDI+ layers, as the system
// gives them when it runs out of resources. Linking this library replaces the layers' own
// answers ("never fail") with these. GUI thread.

#include "platform/gdi/InjectedFailures.h"
#include "platform/gdiplus/GdiPlusFlat.h"
#include "platform/ole/Ole.h"

namespace gdi {
// The next call of `operation` fails (returns 0).
void FailNextCall(Operation operation);
}  // namespace gdi

namespace ole {
// The next OleCreatePictureIndirect fails with `result` and makes no picture.
void FailNextPictureCreation(HRESULT result);
}  // namespace ole

namespace gdiplus {
// The next GdiplusStartup fails with `status`.
void FailNextStartup(Status status);
}  // namespace gdiplus

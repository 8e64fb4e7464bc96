// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The failure a test can give the next OleCreatePictureIndirect. The program never fails it:
// InjectedPictureFailure answers "none" here, and only the tests' seam library (tests/seams)
// links in an answer of its own, which takes the place of this one.

#include <optional>

#include "platform/ole/Ole.h"

namespace ole {

// The result this call of OleCreatePictureIndirect is to fail with, if any.
std::optional<HRESULT> InjectedPictureFailure();

}  // namespace ole

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// How the GStreamer graph raises a failure: a ComError with its result code (HResult.h).

#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

using QuartzTypeLib::ComError;
using namespace hresult;

// Throws ComError(hr) with source "GStreamer" after logging the detail line.
[[noreturn]] void Fail(HRESULT hr, const std::string& description);

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// GStreamer's one-time initialisation, and the elements the graph needs.

#include <string>
#include <vector>

namespace gstplatform {

// Initialises GStreamer once per process; later calls return at once. Any thread.
void EnsureGstInitialized();

// True when an element factory of that name is installed.
bool HasElement(const char* factory);

}  // namespace gstplatform

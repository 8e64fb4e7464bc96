// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/core/GstLog.h"

namespace gstplatform {

// Registers the debug category on the first call and returns the same pointer afterwards; the
// static's initialisation is thread-safe, so concurrent first calls register it once.
GstDebugCategory* TraceCategory() {
    static GstDebugCategory* const category = [] {
        GstDebugCategory* made = nullptr;
        GST_DEBUG_CATEGORY_INIT(made, "stillframe", 0, "Stillframe's capture graphs and cameras");
        return made;
    }();
    return category;
}

}  // namespace gstplatform

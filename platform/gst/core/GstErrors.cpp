// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/core/GstErrors.h"

#include "platform/gst/core/GstLog.h"

namespace gstplatform {

// Turns a result code and a description into a trace line, then a thrown ComError, so control does
// not return to the caller.
void Fail(HRESULT hr, const std::string& description) {
    STILLFRAME_TRACE("failure 0x%08X: %s", static_cast<unsigned>(hr), description.c_str());
    throw ComError(hr, "GStreamer", description);
}

}  // namespace gstplatform

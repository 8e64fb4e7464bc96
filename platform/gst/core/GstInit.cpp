// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/core/GstInit.h"

#include <gst/gst.h>

#include <mutex>

#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

void EnsureGstInitialized() {
    static std::once_flag once;
    static bool initialized = false;
    static std::string failure;
    std::call_once(once, [] {
        // GStreamer 1.22's v4l2src "orphans" its buffer pool when it stops a camera whose driver
        // allows it (uvcvideo does), and the orphaned pool is never freed: each stop then leaves
        // the device open with its buffers, and the next start finds the camera busy. Draining
        // the pool instead releases everything once the buffers are back, which the graph sees
        // to before it stops.
        g_setenv("GST_V4L2_FORCE_DRAIN", "1", FALSE);
        GError* raw = nullptr;
        initialized = gst_init_check(nullptr, nullptr, &raw);
        ErrorPtr error(raw);
        if (!initialized) {
            failure = error ? error->message : "unknown reason";
            kGraphLog.Warning("GStreamer could not be initialised: %s", failure.c_str());
        }
    });
    if (!initialized)
        throw QuartzTypeLib::ComError(QuartzTypeLib::E_FAIL, "GStreamer",
                                      "GStreamer could not be initialised: " + failure);
}

bool HasElement(const char* factory) {
    EnsureGstInitialized();
    PluginFeaturePtr found(gst_element_factory_find(factory));
    return found != nullptr;
}

}  // namespace gstplatform

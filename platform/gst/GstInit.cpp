/*
 * Initialises GStreamer once per process and remembers the outcome. Callers that arrive during the
 * first attempt wait in call_once, so the statics are settled when they are read. A failure is
 * logged once and never retried: every later call throws the same reason again.
 */
#include "platform/gst/GstInit.h"

#include <gst/gst.h>

#include <mutex>

#include "platform/gst/GstLog.h"
#include "platform/gst/GstPtr.h"
#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

void EnsureGstInitialized() {
    static std::once_flag once;
    static bool initialized = false;
    static std::string failure;
    std::call_once(once, [] {
        GError* raw = nullptr;
        initialized = gst_init_check(nullptr, nullptr, &raw);
        ErrorPtr error(raw);
        if (!initialized) {
            failure = error ? error->message : "unknown reason";
            Log("GStreamer could not be initialised: %s", failure.c_str());
        }
    });
    if (!initialized)
        throw QuartzTypeLib::ComError(QuartzTypeLib::E_FAIL, "GStreamer",
                                      "GStreamer could not be initialised: " + failure);
}

bool HasElement(const char* factory) {
    EnsureGstInitialized();
    // The lookup returns a reference, which PluginFeaturePtr releases; no element is created.
    PluginFeaturePtr found(gst_element_factory_find(factory));
    return found != nullptr;
}

}  // namespace gstplatform

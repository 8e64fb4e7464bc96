#include "platform/gst/graph/NoPictureLimit.h"

namespace gstplatform {

// Weak: a test program's own definition replaces it at link time.
__attribute__((weak)) std::chrono::milliseconds NoPictureLimit() {
    return kNoPictureLimit;
}

}  // namespace gstplatform

// Placeholder until the GStreamer graph lands.
#include "platform/gst/GstBackend.h"

namespace gstplatform {
void InstallGstBackend() {}
std::vector<std::string> MissingElements() { return {}; }
}  // namespace gstplatform

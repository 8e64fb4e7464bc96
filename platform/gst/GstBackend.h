#pragma once
// Makes GStreamer the capture-graph backend and the helper component of the program.

#include <string>
#include <vector>

namespace gstplatform {

// Initialises GStreamer and installs the filter-graph factory and the helper factory.
void InstallGstBackend();

// Elements the graph needs that are missing, each as "element (Debian package)", e.g.
// "jpegdec (gstreamer1.0-plugins-good)". Empty when everything is installed.
std::vector<std::string> MissingElements();

}  // namespace gstplatform

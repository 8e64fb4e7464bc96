#pragma once
// Makes GStreamer the capture-graph backend and the helper component of the program.

#include <string>
#include <vector>

namespace gstplatform {

// Initialises GStreamer and installs the filter-graph factory and the helper factory.
void InstallGstBackend();

// Elements the graph needs that are missing, each with the Debian package that brings it.
std::vector<std::string> MissingElements();

}  // namespace gstplatform

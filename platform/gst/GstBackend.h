#pragma once
// Makes GStreamer the capture-graph backend and the helper component of the program.

#include <memory>
#include <string>
#include <vector>

namespace gstplatform {

class CameraProfiles;

// Initialises GStreamer and installs the filter-graph factory and the helper factory. Cameras
// start with their profiles from `profiles`, and the property pages remember choices there.
void InstallGstBackend(std::shared_ptr<CameraProfiles> profiles);
// The same with the user's own profiles.
void InstallGstBackend();

// Elements the graph needs that are missing, each as "element (Debian package)", e.g.
// "jpegdec (gstreamer1.0-plugins-good)". Empty when everything is installed.
std::vector<std::string> MissingElements();

}  // namespace gstplatform

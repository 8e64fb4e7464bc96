#pragma once
// What the helper remembers per camera, in its own file under the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config): stillframe/cameras.ini, one group per camera name, holding
// the chosen format and the control values. Read when a camera starts, written when the user
// confirms a property page. GUI thread. A damaged entry is logged and ignored, never fatal.

#include <map>
#include <optional>
#include <string>

#include "platform/gst/VideoFormat.h"

namespace gstplatform {

namespace CameraSettings {

std::string FilePath();

std::optional<VideoFormat> RememberedFormat(const std::string& camera);
// Control values by key ("brightness", "white_balance_temperature", ...).
std::map<std::string, int> RememberedControls(const std::string& camera);

// False (and a log line) when the file could not be written.
bool RememberFormat(const std::string& camera, const VideoFormat& format);
bool RememberControls(const std::string& camera, const std::map<std::string, int>& controls);

}  // namespace CameraSettings

}  // namespace gstplatform

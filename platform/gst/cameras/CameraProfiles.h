#pragma once
// What the helper remembers per camera: the chosen format and the control values, in an INI file
// with one group per camera name (the user's is stillframe/cameras.ini in $XDG_CONFIG_HOME, else
// ~/.config). The backend is given one store when it is installed; a camera's profile is read
// once, as its filter is made, and written when the user confirms a property page. GUI thread.
// A damaged entry is logged and ignored, never fatal.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/gst/cameras/VideoFormat.h"

namespace gstplatform {

struct CameraProfile {
    std::optional<VideoFormat> format;
    // Control values by key ("brightness", "white_balance_temperature", ...).
    std::map<std::string, int> controls;
};

class CameraProfiles {
public:
    // The store in `filePath` (made when first written).
    explicit CameraProfiles(std::string filePath) : filePath_(std::move(filePath)) {}
    // The user's store in their configuration folder.
    static std::shared_ptr<CameraProfiles> OfUser();

    const std::string& FilePath() const { return filePath_; }

    CameraProfile Read(const std::string& camera) const;
    std::optional<VideoFormat> RememberedFormat(const std::string& camera) const;
    std::map<std::string, int> RememberedControls(const std::string& camera) const;

    // False (and a log line) when the file could not be written.
    bool RememberFormat(const std::string& camera, const VideoFormat& format);
    bool RememberControls(const std::string& camera, const std::map<std::string, int>& controls);

private:
    std::string filePath_;
};

}  // namespace gstplatform

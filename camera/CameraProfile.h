// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides what the program remembers per camera and when it applies: the format confirmed on the
// capture pin's page and the control values confirmed on the camera's page, each remembered when
// its page is confirmed (a cancelled page remembers nothing), under the camera's listed name
// exactly ("Cam #2" and "cam" keep entries of their own). A camera's profile is read once, as its
// filter is made: its control values are set before it starts (in ControlSettingOrder), and its
// format is the start format while the camera still offers it (ChooseStartFormat). Where the
// profiles are kept is a ProfileStore's business.

#include <map>
#include <optional>
#include <string>

#include "camera/VideoFormat.h"

namespace camera {

struct CameraProfile {
    std::optional<VideoFormat> format;
    // Control values by key ("brightness", "white_balance_temperature", ...).
    std::map<std::string, int> controls;
};

// How a write went, for the caller to tell the user: where the profiles are kept, and whether
// they could be written there.
struct ProfileWrite {
    bool written = true;
    std::string filePath;  // empty for a store that keeps no file

    explicit operator bool() const { return written; }
};

// Where profiles are kept. Called from one thread at a time (the GUI thread).
class ProfileStore {
public:
    virtual ~ProfileStore() = default;

    // The camera's profile. A part that is not remembered, or that cannot be read, is empty: a
    // damaged entry is ignored (the store may log it), never fatal.
    virtual CameraProfile Read(const std::string& camera) const = 0;
    // Remembers `format` as the camera's format; its control values stay as they are.
    virtual ProfileWrite WriteFormat(const std::string& camera, const VideoFormat& format) = 0;
    // Remembers exactly `controls` as the camera's control values (values remembered before are
    // forgotten); its format stays as it is.
    virtual ProfileWrite WriteControls(const std::string& camera,
                                       const std::map<std::string, int>& controls) = 0;
};

}  // namespace camera

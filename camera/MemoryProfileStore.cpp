// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Profiles in a map for the run: each write replaces its own part.
#include "camera/MemoryProfileStore.h"

namespace camera {

CameraProfile MemoryProfileStore::Read(const std::string& camera) const {
    auto found = profiles_.find(camera);
    return found == profiles_.end() ? CameraProfile{} : found->second;
}

ProfileWrite MemoryProfileStore::WriteFormat(const std::string& camera, const VideoFormat& format) {
    profiles_[camera].format = format;
    return {};
}

ProfileWrite MemoryProfileStore::WriteControls(const std::string& camera,
                                               const std::map<std::string, int>& controls) {
    profiles_[camera].controls = controls;
    return {};
}

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides that profiles given no file are kept in memory for the run: what a backend given no
// store of its own remembers (choices last until the program ends), and the store of tests.
// Writes always succeed. One thread at a time.

#include <map>
#include <string>

#include "camera/CameraProfile.h"

namespace camera {

class MemoryProfileStore final : public ProfileStore {
public:
    CameraProfile Read(const std::string& camera) const override;
    ProfileWrite WriteFormat(const std::string& camera, const VideoFormat& format) override;
    ProfileWrite WriteControls(const std::string& camera,
                               const std::map<std::string, int>& controls) override;

private:
    std::map<std::string, CameraProfile> profiles_;
};

}  // namespace camera

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The user's camera profiles in an INI file through QSettings, one group per camera name (the
// user's file is stillframe/cameras.ini in $XDG_CONFIG_HOME, else ~/.config), keys "format"
// ("640x480@30/1:YUY2") and "controls/<key>". A damaged entry is logged and ignored, never fatal;
// a write that fails is logged and returned with the file's path. GUI thread.

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "camera/CameraProfile.h"

namespace qtplatform {

class QtProfileStore final : public camera::ProfileStore {
public:
    // The store in `filePath` (made when first written).
    explicit QtProfileStore(std::string filePath) : filePath_(std::move(filePath)) {}
    // The user's store in their configuration folder.
    static std::shared_ptr<QtProfileStore> OfUser();

    const std::string& FilePath() const { return filePath_; }

    camera::CameraProfile Read(const std::string& camera) const override;
    camera::ProfileWrite WriteFormat(const std::string& camera,
                                     const camera::VideoFormat& format) override;
    camera::ProfileWrite WriteControls(const std::string& camera,
                                       const std::map<std::string, int>& controls) override;

private:
    std::optional<camera::VideoFormat> RememberedFormat(const std::string& camera) const;
    std::map<std::string, int> RememberedControls(const std::string& camera) const;

    std::string filePath_;
};

}  // namespace qtplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The helper component's property pages on the GStreamer graph: the camera filter's controls and
// the capture pin's formats, shown through the toolkit's page dialogs as modal dialogs owned by
// the given window. Confirmed choices are remembered in the camera's profile and come back the
// next time the camera starts. GUI thread.

#include <memory>
#include <string>

#include "camera/CameraProfile.h"
#include "platform/helper/Helper.h"
#include "platform/helper/PropertyPageDialogs.h"

namespace gstplatform {

class GstFilterPropertyPage final : public Helper::FilterPropertyPage {
public:
    GstFilterPropertyPage(std::shared_ptr<camera::ProfileStore> profiles,
                          std::shared_ptr<Helper::PropertyPageDialogs> dialogs)
        : profiles_(std::move(profiles)), dialogs_(std::move(dialogs)) {}
    // Throws ComError(E_NOINTERFACE) for a filter that is not a camera of a GStreamer graph.
    void SetFilter(std::shared_ptr<QuartzTypeLib::IFilterInfo> filter) override;
    // Throws ComError(E_POINTER) when no filter was set.
    void ShowPages(toolkit::WindowHandle owner) override;
    std::string UnsavedSettingsFile() override { return unsavedSettingsFile_; }

private:
    std::shared_ptr<camera::ProfileStore> profiles_;
    std::shared_ptr<Helper::PropertyPageDialogs> dialogs_;
    std::shared_ptr<QuartzTypeLib::IFilterInfo> filter_;
    std::string unsavedSettingsFile_;
};

class GstPinPropertyPage final : public Helper::PinPropertyPage {
public:
    GstPinPropertyPage(std::shared_ptr<camera::ProfileStore> profiles,
                       std::shared_ptr<Helper::PropertyPageDialogs> dialogs)
        : profiles_(std::move(profiles)), dialogs_(std::move(dialogs)) {}
    // Throws ComError(E_NOINTERFACE) for a pin that is not a camera's capture pin.
    void SetPin(std::shared_ptr<QuartzTypeLib::IPinInfo> pin) override;
    // The chosen format is what the pin negotiates at its next connection. Throws
    // ComError(E_POINTER) when no pin was set.
    void ShowPages(toolkit::WindowHandle owner) override;
    std::string UnsavedSettingsFile() override { return unsavedSettingsFile_; }

private:
    std::shared_ptr<camera::ProfileStore> profiles_;
    std::shared_ptr<Helper::PropertyPageDialogs> dialogs_;
    std::shared_ptr<QuartzTypeLib::IPinInfo> pin_;
    std::string unsavedSettingsFile_;
};

}  // namespace gstplatform

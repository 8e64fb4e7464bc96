// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/controls/GstPropertyPages.h"

#include "platform/gst/cameras/CaptureFormats.h"
#include "platform/gst/controls/CameraControls.h"
#include "platform/gst/core/GstErrors.h"
#include "platform/gst/graph/GraphObjects.h"

namespace gstplatform {

namespace {
// Gives null both for an empty pointer and for a filter of another type, since dynamic_cast yields
// null for each. The result is borrowed from the filter.
CaptureSource* CameraOf(const std::shared_ptr<QuartzTypeLib::IFilterInfo>& filter) {
    auto* info = dynamic_cast<FilterInfo*>(filter.get());
    return info ? info->Instance()->Source() : nullptr;
}
}  // namespace

void GstFilterPropertyPage::SetFilter(std::shared_ptr<QuartzTypeLib::IFilterInfo> filter) {
    // An empty pointer passes and clears the page. The check precedes the assignment, so a refused
    // filter leaves the previous one in place.
    if (filter && !CameraOf(filter))
        Fail(QuartzTypeLib::E_NOINTERFACE, "the filter has no camera properties");
    filter_ = std::move(filter);
}

void GstFilterPropertyPage::ShowPages(toolkit::WindowHandle owner) {
    if (!filter_) Fail(QuartzTypeLib::E_POINTER, "no filter to show the properties of");
    // Cleared first, so a cancelled page does not keep reporting an earlier failed write.
    unsavedSettingsFile_.clear();
    CaptureSource& camera = *CameraOf(filter_);
    CameraControls controls(camera);
    // A copy for the dialog to edit: Apply changes the camera but not the values in List, so the
    // values to save must come from here.
    std::vector<Helper::PropertyControl> edited = controls.List();
    bool confirmed = dialogs_->ShowControlsPage(
        owner, camera.CameraName() + " Properties", edited,
        [&controls](const std::string& key, int value) { controls.Apply(key, value); });
    if (confirmed)
        if (camera::ProfileWrite write =
                profiles_->WriteControls(camera.CameraName(), CameraControls::ValuesOf(edited));
            !write.written)
            unsavedSettingsFile_ = write.filePath;
}

void GstPinPropertyPage::SetPin(std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
    if (pin) OfferedFormats(pin);  // throws for a pin that is not a capture pin
    pin_ = std::move(pin);
}

void GstPinPropertyPage::ShowPages(toolkit::WindowHandle owner) {
    if (!pin_) Fail(QuartzTypeLib::E_POINTER, "no pin to show the properties of");
    unsavedSettingsFile_.clear();
    std::vector<VideoFormat> formats = OfferedFormats(pin_);
    std::optional<VideoFormat> current = CurrentFormat(pin_);
    std::vector<std::string> names;
    int currentRow = -1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        names.push_back(formats[i].Describe());
        // Equality compares the rate's two numbers, not their quotient: 30/1 does not match 60/2.
        // Without a match the row stays -1.
        if (current && formats[i] == *current) currentRow = int(i);
    }
    auto* info = dynamic_cast<PinInfo*>(pin_.get());
    const std::string camera = info->Instance()->Name();
    int chosen = dialogs_->ShowFormatPage(owner, camera + " Capture Format", names, currentRow);
    // Tested before the cast below, which would turn -1 into a huge index.
    if (chosen < 0) return;
    ChooseFormat(pin_, formats[std::size_t(chosen)]);
    // Reached only if ChooseFormat did not throw. The local string does not hide the namespace,
    // because a name before :: is never looked up as a variable.
    if (camera::ProfileWrite write = profiles_->WriteFormat(camera, formats[std::size_t(chosen)]);
        !write.written)
        unsavedSettingsFile_ = write.filePath;
}

}  // namespace gstplatform

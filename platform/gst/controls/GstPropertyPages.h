#pragma once
// The helper component's property pages on the GStreamer graph: the camera filter's controls and
// the capture pin's formats, as modal Qt dialogs owned by the given window. Confirmed choices are
// remembered in the camera's profile and come back the next time the camera starts.
// GUI thread.

#include <memory>

#include "camera/CameraProfile.h"
#include "platform/helper/Helper.h"

namespace gstplatform {

class GstFilterPropertyPage final : public Helper::FilterPropertyPage {
public:
    explicit GstFilterPropertyPage(std::shared_ptr<camera::ProfileStore> profiles)
        : profiles_(std::move(profiles)) {}
    // Throws ComError(E_NOINTERFACE) for a filter that is not a camera of a GStreamer graph.
    void SetFilter(std::shared_ptr<QuartzTypeLib::IFilterInfo> filter) override;
    // Throws ComError(E_POINTER) when no filter was set.
    void ShowPages(toolkit::WindowHandle owner) override;

private:
    std::shared_ptr<camera::ProfileStore> profiles_;
    std::shared_ptr<QuartzTypeLib::IFilterInfo> filter_;
};

class GstPinPropertyPage final : public Helper::PinPropertyPage {
public:
    explicit GstPinPropertyPage(std::shared_ptr<camera::ProfileStore> profiles)
        : profiles_(std::move(profiles)) {}
    // Throws ComError(E_NOINTERFACE) for a pin that is not a camera's capture pin.
    void SetPin(std::shared_ptr<QuartzTypeLib::IPinInfo> pin) override;
    // The chosen format is what the pin negotiates at its next connection. Throws
    // ComError(E_POINTER) when no pin was set.
    void ShowPages(toolkit::WindowHandle owner) override;

private:
    std::shared_ptr<camera::ProfileStore> profiles_;
    std::shared_ptr<QuartzTypeLib::IPinInfo> pin_;
};

}  // namespace gstplatform

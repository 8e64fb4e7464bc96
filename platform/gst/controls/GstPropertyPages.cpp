#include "platform/gst/controls/GstPropertyPages.h"

#include <QStringList>

#include "platform/gst/controls/CameraControls.h"
#include "platform/gst/cameras/CaptureFormats.h"
#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/core/GstErrors.h"
#include "platform/qt/PropertyPageControls.h"
#include "platform/qt/PropertyPageFormats.h"

namespace gstplatform {

namespace {
CaptureSource* CameraOf(const std::shared_ptr<QuartzTypeLib::IFilterInfo>& filter) {
    auto* info = dynamic_cast<FilterInfo*>(filter.get());
    return info ? info->Instance()->Source() : nullptr;
}

QWidget* OwnerWindow(toolkit::WindowHandle owner) {
    QWidget* widget = toolkit::WidgetFromHandle(owner);
    if (owner != 0 && !widget)
        Fail(QuartzTypeLib::E_INVALIDARG, "the owner window handle is not a window");
    return widget;
}
}  // namespace

void GstFilterPropertyPage::SetFilter(std::shared_ptr<QuartzTypeLib::IFilterInfo> filter) {
    if (filter && !CameraOf(filter))
        Fail(QuartzTypeLib::E_NOINTERFACE, "the filter has no camera properties");
    filter_ = std::move(filter);
}

void GstFilterPropertyPage::ShowPages(toolkit::WindowHandle owner) {
    if (!filter_) Fail(QuartzTypeLib::E_POINTER, "no filter to show the properties of");
    CaptureSource& camera = *CameraOf(filter_);
    QWidget* window = OwnerWindow(owner);
    CameraControls controls(camera);
    std::vector<qtplatform::PropertyControl> edited = controls.List();
    bool confirmed = qtplatform::ShowControlsPage(
        window, QString::fromStdString(camera.CameraName()) + QStringLiteral(" Properties"), edited,
        [&controls](const std::string& key, int value) { controls.Apply(key, value); });
    if (confirmed)
        profiles_->WriteControls(camera.CameraName(), CameraControls::ValuesOf(edited));
}

void GstPinPropertyPage::SetPin(std::shared_ptr<QuartzTypeLib::IPinInfo> pin) {
    if (pin) OfferedFormats(pin);  // throws for a pin that is not a capture pin
    pin_ = std::move(pin);
}

void GstPinPropertyPage::ShowPages(toolkit::WindowHandle owner) {
    if (!pin_) Fail(QuartzTypeLib::E_POINTER, "no pin to show the properties of");
    QWidget* window = OwnerWindow(owner);
    std::vector<VideoFormat> formats = OfferedFormats(pin_);
    std::optional<VideoFormat> current = CurrentFormat(pin_);
    QStringList names;
    int currentRow = -1;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        names << QString::fromStdString(formats[i].Describe());
        if (current && formats[i] == *current) currentRow = int(i);
    }
    auto* info = dynamic_cast<PinInfo*>(pin_.get());
    const std::string camera = info->Instance()->Name();
    int chosen = qtplatform::ShowFormatPage(
        window, QString::fromStdString(camera) + QStringLiteral(" Capture Format"), names,
        currentRow);
    if (chosen < 0) return;
    ChooseFormat(pin_, formats[std::size_t(chosen)]);
    profiles_->WriteFormat(camera, formats[std::size_t(chosen)]);
}

}  // namespace gstplatform

// Placeholder until the control lands.
#include "preview/DSPreview.h"

DSPreview::DSPreview(QWidget* parent) : QWidget(parent) {}
DSPreview::~DSPreview() = default;
double DSPreview::AspectRatio() const { return aspectRatio_; }
std::uint32_t DSPreview::BackColor() const { return backColor_; }
void DSPreview::SetBackColor(std::uint32_t oleColor) { backColor_ = oleColor; }
std::int32_t DSPreview::BorderStyle() const { return borderStyle_; }
void DSPreview::SetBorderStyle(std::int32_t value) { borderStyle_ = value; }
std::shared_ptr<QuartzTypeLib::IFilterInfo> DSPreview::CaptureFilter() const { return CaptureFilter_; }
std::int32_t DSPreview::State() { return 0; }
bool DSPreview::PauseCamera() { return false; }
bool DSPreview::ResumeCamera() { return false; }
bool DSPreview::StartCamera(const std::string&) { return false; }
void DSPreview::StopCamera() {}
void DSPreview::InitProperties() {}
void DSPreview::ReadProperties(const toolkit::PropertyBag&) {}
void DSPreview::WriteProperties(toolkit::PropertyBag&) const {}
void DSPreview::SetSizeTwips(float width, float height) { widthTwips_ = width; heightTwips_ = height; }
void DSPreview::resizeEvent(QResizeEvent*) {}
std::int16_t DSPreview::BuildGraph(const std::shared_ptr<QuartzTypeLib::IMediaControl>&,
                                   const std::string&, const std::string&) { return 0; }
void DSPreview::SetAspectRatio(double) {}

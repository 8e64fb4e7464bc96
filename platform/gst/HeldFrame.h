#pragma once
// The renderer's newest frame: the camera's sample as it arrived (raw or JPEG, a reference, no
// copy), kept for a snapshot, and the picture made from it for the pane, at the pane's size in
// device pixels (null while no pane is shown or the frame could not be shown).

#include <gst/gst.h>

#include <QImage>
#include <memory>

namespace gstplatform {

struct HeldFrame {
    std::shared_ptr<GstSample> sample;
    QImage pane;

    bool isNull() const { return !sample; }
};

}  // namespace gstplatform

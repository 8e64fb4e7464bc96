#pragma once
// What a GStreamer graph's streaming threads hand to the GUI thread: the renderer's newest frame
// (a mapped BGRx sample wrapped as QImage::Format_RGB32, no copy; the sample stays mapped until
// the last copy of the image goes) and the run's first failure, through one RunMailbox.

#include <gst/gst.h>

#include <QImage>
#include <memory>

#include "platform/quartz/RunMailbox.h"

namespace gstplatform {

using GraphMailbox = QuartzTypeLib::RunMailbox<QImage>;

// A mailbox whose wake-ups are queued calls on the GUI thread.
std::shared_ptr<GraphMailbox> MakeGraphMailbox();

// Makes `appSink` put its samples into `mailbox`. The sink holds a reference to the mailbox until
// it is disposed.
void DeliverSamples(GstElement* appSink, const std::shared_ptr<GraphMailbox>& mailbox);

}  // namespace gstplatform

#pragma once
// Test hooks into a running GStreamer graph: inject a failure as a camera would post it, and
// count pipelines that still exist.

#include <memory>
#include <string>

#include "platform/quartz/QuartzTypeLib.h"

namespace gstplatform {

// Posts an error message on the graph's bus, as a failing element does, from the calling
// thread. False when `graph` is not a GStreamer graph.
bool PostTestError(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                   const std::string& message);
// The same, on the graph that holds `filter` (a control's CaptureFilter).
bool PostTestError(const std::shared_ptr<QuartzTypeLib::IFilterInfo>& filter,
                   const std::string& message);

// True once the graph's renderer holds a frame.
bool HasFrame(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph);

// Pipelines made and not yet finalised in this process.
int LivePipelineCount();

}  // namespace gstplatform

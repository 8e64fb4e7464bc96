/*
 * Lets a test inject an error into a graph and ask whether a frame has arrived. The error is
 * posted as a message from the pipeline itself, and a filter is first resolved to its graph. A
 * null pointer or an object of another implementation fails the dynamic_cast and gives false.
 */
#include "platform/gst/GstTesting.h"

#include "platform/gst/GraphObjects.h"
#include "platform/gst/GstFilgraph.h"

namespace gstplatform {

bool PostTestError(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                   const std::string& message) {
    auto* gstGraph = dynamic_cast<GstFilgraph*>(graph.get());
    if (!gstGraph) return false;
    GstElement* pipeline = gstGraph->Pipeline();
    ErrorPtr error(
        g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, message.c_str()));
    // The message keeps a copy of the error.
    gst_element_post_message(
        pipeline, gst_message_new_error(GST_OBJECT(pipeline), error.get(), "injected by a test"));
    // True means that the message was posted, not that a handler has already run.
    return true;
}

bool PostTestError(const std::shared_ptr<QuartzTypeLib::IFilterInfo>& filter,
                   const std::string& message) {
    auto* info = dynamic_cast<FilterInfo*>(filter.get());
    return info &&
           PostTestError(std::shared_ptr<QuartzTypeLib::IMediaControl>(info->Graph()), message);
}

bool HasFrame(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph) {
    auto* gstGraph = dynamic_cast<GstFilgraph*>(graph.get());
    return gstGraph && !gstGraph->NewestFrame().isNull();
}

}  // namespace gstplatform

/*
 * Turns what a pipeline posts on its bus into log lines, a stored last error and queued calls on
 * the GUI thread. OnMessage runs on the posting thread; for an error, OnError stores the text
 * under the mutex and queues Report with the run number read at that moment. Report then decides
 * on the GUI thread whether the handler hears of it. Attach needs an object already owned by a
 * shared_ptr, because it calls shared_from_this.
 */
#include "platform/gst/GraphEvents.h"

#include "platform/gst/GstLog.h"
#include "platform/gst/GuiThread.h"

namespace gstplatform {

namespace {
void DeleteEventsReference(gpointer self) {
    delete static_cast<std::shared_ptr<GraphEvents>*>(self);
}

// The name is borrowed from the message's source, so use it before the message is released.
const char* SourceName(GstMessage* message) {
    GstObject* source = GST_MESSAGE_SRC(message);
    return source && GST_OBJECT_NAME(source) ? GST_OBJECT_NAME(source) : "the graph";
}
}  // namespace

void GraphEvents::Attach(GstElement* pipeline, std::function<void()> latencyChanged) {
    // Set before the handler goes in, because OnMessage tests it on the posting thread without the
    // mutex.
    latencyChanged_ = std::move(latencyChanged);
    bus_.reset(gst_element_get_bus(pipeline));
    gst_bus_set_sync_handler(bus_.get(), &GraphEvents::OnMessage,
                             new std::shared_ptr<GraphEvents>(shared_from_this()),
                             &DeleteEventsReference);
}

void GraphEvents::Detach() {
    if (!bus_) return;
    // Removing the handler frees the shared_ptr made in Attach. That breaks the cycle in which the
    // bus keeps this object and bus_ keeps the bus.
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
    bus_.reset();
}

std::string GraphEvents::LastError() const {
    std::lock_guard lock(mutex_);
    return lastError_;
}

GstBusSyncReply GraphEvents::OnMessage(GstBus*, GstMessage* message, gpointer user) {
    GraphEvents& self = **static_cast<std::shared_ptr<GraphEvents>*>(user);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            self.OnError(message);
            break;
        case GST_MESSAGE_WARNING: {
            GError* raw = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_warning(message, &raw, &debug);
            ErrorPtr warning(raw);
            GCharPtr detail(debug);
            Log("warning from %s: %s (%s)", SourceName(message), warning ? warning->message : "",
                detail ? detail.get() : "");
            break;
        }
        case GST_MESSAGE_LATENCY:
            // Elements that appear after the start (the decoder) change the graph's latency;
            // GStreamer leaves recomputing it to the application.
            if (self.latencyChanged_)
                PostToGuiThread([weak = self.weak_from_this()] {
                    // A weak reference, so a call still queued when the object goes does nothing.
                    if (auto events = weak.lock(); events && events->latencyChanged_)
                        events->latencyChanged_();
                });
            break;
        default:
            break;
    }
    // Nobody pops this bus: every message ends here. A handler that drops a message owns it.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void GraphEvents::OnError(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &raw, &debug);
    ErrorPtr error(raw);
    GCharPtr detail(debug);
    std::string reason = error ? error->message : "unknown error";
    Log("error from %s: %s (%s)", SourceName(message), reason.c_str(), detail ? detail.get() : "");
    {
        std::lock_guard lock(mutex_);
        lastError_ = reason;
    }
    PostToGuiThread([weak = weak_from_this(), run = run_.load(), reason] {
        if (auto events = weak.lock()) events->Report(run, reason);
    });
}

void GraphEvents::Report(unsigned run, const std::string& reason) {
    // An error queued in run 3 is dropped once StartNewRun has made it 4. Of two errors in run 4,
    // the first sets reportedRun_ to 4 and the second returns here. The initial ~0u lets run 0
    // report too.
    if (run != run_.load() || reportedRun_ == run) return;
    reportedRun_ = run;
    // The handler may release the graph, and this object with it: call a copy.
    if (ErrorHandler handler = handler_) handler(reason);
}

}  // namespace gstplatform

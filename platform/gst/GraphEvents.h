#pragma once
// Watches a pipeline's bus from whatever thread posts on it (a sync handler, so nothing depends
// on the GUI's event dispatcher) and drops every message after reading it, so the bus never
// fills up. An error is logged and handed to the error handler on the GUI thread by a queued
// call, once per run: the first error of a run is the failure, what follows is its echo.

#include <gst/gst.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gst/GstPtr.h"

namespace gstplatform {

class GraphEvents : public std::enable_shared_from_this<GraphEvents> {
public:
    using ErrorHandler = std::function<void(const std::string& reason)>;

    // GUI thread. `latencyChanged` runs on the GUI thread when an element's latency changed.
    void Attach(GstElement* pipeline, std::function<void()> latencyChanged);
    // GUI thread, once the pipeline has stopped: no handler runs for it any more.
    void Detach();

    // GUI thread.
    void SetErrorHandler(ErrorHandler handler) { handler_ = std::move(handler); }
    // GUI thread: errors posted before now are not reported (the graph was stopped, or the
    // state change that failed already raised them).
    void StartNewRun() { ++run_; }
    // The last error posted, for the text of a failed state change. Any thread.
    std::string LastError() const;

private:
    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer self);
    void OnError(GstMessage* message);                     // any thread
    void Report(unsigned run, const std::string& reason);  // GUI thread

    BusPtr bus_;
    std::function<void()> latencyChanged_;
    ErrorHandler handler_;  // GUI thread
    std::atomic<unsigned> run_{0};
    unsigned reportedRun_ = ~0u;  // GUI thread
    mutable std::mutex mutex_;
    std::string lastError_;
};

}  // namespace gstplatform

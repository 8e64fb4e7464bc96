// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Watches a pipeline's bus from whatever thread posts on it (a sync handler, so nothing depends
// on the GUI's event dispatcher) and drops every message after reading it, so the bus never
// fills up. An error or the end of the stream becomes the run's failure in the graph's mailbox,
// with its cause; warnings are logged, at most one line a second for each kind, since a camera
// that sends damaged frames warns on every frame.

#include <gst/gst.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gst/graph/GraphMailbox.h"
#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

class BusWatch {
public:
    // GUI thread. `latencyChanged` runs on the GUI thread when an element's latency changed.
    BusWatch(GstElement* pipeline, std::shared_ptr<GraphMailbox> mailbox,
             std::function<void()> latencyChanged);
    // GUI thread, once the pipeline has stopped: nothing is read from the bus any more.
    ~BusWatch();

    // The last error posted, for the text of a failed state change. Any thread.
    std::string LastError() const;

    // What the streaming threads share with the GUI thread; lives as long as the sync handler.
    struct Shared;

private:
    static GstBusSyncReply OnMessage(GstBus* bus, GstMessage* message, gpointer shared);

    BusPtr bus_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace gstplatform

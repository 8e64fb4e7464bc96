// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Bounds the start of a pipewiresrc. Its change to PAUSED waits, on the thread that changes the
// graph's state (the GUI thread), until its PipeWire stream is linked to the camera's node and
// streams, for up to 30 s by a limit of its own that cannot be set; with no session manager
// running, nothing links the stream, and the window would hang for all of that. When the wait
// given here has passed with the change still under way, the watch posts an error from the
// source that says how far the stream got (StartFailureDetails: linked with a format, or not)
// and makes pipewiresrc give up, as a flush does: the graph's state change then fails at once,
// with that error as the run's failure.

#include <gst/gst.h>

#include <chrono>
#include <memory>
#include <thread>

namespace gstplatform {

class PipeWireStartWatch {
public:
    // `source` is a pipewiresrc; the watch keeps a reference to it while it watches.
    explicit PipeWireStartWatch(GstElement* source) : source_(source) {}
    // Stops watching and waits for the watch's thread (at once: it only sleeps meanwhile).
    ~PipeWireStartWatch();
    PipeWireStartWatch(const PipeWireStartWatch&) = delete;
    PipeWireStartWatch& operator=(const PipeWireStartWatch&) = delete;

    // GUI thread, as the start begins: watches it for `limit`, on a thread of its own. A watch
    // of an earlier start that is still going on ends first.
    void Watch(std::chrono::milliseconds limit);

private:
    struct Cancel;  // how the GUI thread ends a watch early
    void Stop();

    GstElement* source_;  // borrowed; the watch's thread holds its own reference
    std::shared_ptr<Cancel> cancel_;
    std::thread thread_;
};

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/pipewire/PipeWireStartWatch.h"

#include <gst/base/gstbasesrc.h>

#include <condition_variable>
#include <mutex>

#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/graph/FailureInputs.h"

namespace gstplatform {

struct PipeWireStartWatch::Cancel {
    std::mutex mutex;
    std::condition_variable changed;
    bool cancelled = false;
};

namespace {

// Still in its change from READY to PAUSED, which is where pipewiresrc waits for its stream.
bool StillStarting(GstElement* source) {
    GST_OBJECT_LOCK(source);
    const bool starting =
        GST_STATE(source) == GST_STATE_READY && GST_STATE_NEXT(source) == GST_STATE_PAUSED;
    GST_OBJECT_UNLOCK(source);
    return starting;
}

// The watch's thread, once the wait has passed.
void GiveUp(GstElement* source, std::chrono::milliseconds limit) {
    if (!StillStarting(source)) return;
    PadPtr pad(gst_element_get_static_pad(source, "src"));
    // pipewiresrc sets its caps once PipeWire has linked its stream and agreed a format.
    StartFacts facts{.timedOut = true,
                     .route = camera::Route::PipeWire,
                     .formatNegotiated = pad && gst_pad_has_current_caps(pad.get())};
    const char* what = facts.formatNegotiated
                           ? "The camera's PipeWire stream did not start"
                           : "PipeWire did not link the camera's stream to the camera";
    kCameraLog.Warning("%s within %lld ms", what, static_cast<long long>(limit.count()));
    ErrorPtr error(g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_OPEN_READ, what));
    const std::string debug = "gave up after " + std::to_string(limit.count()) + " ms";
    gst_element_post_message(
        source, gst_message_new_error_with_details(GST_OBJECT(source), error.get(), debug.c_str(),
                                                   StartFailureDetails(facts)));
    // What basesrc calls to interrupt its source's waits: pipewiresrc's then end as flushed,
    // and its change of state fails. (Should the stream have started in the moment since the
    // check, it stops as flushed and the error above fails the run all the same.)
    GstBaseSrcClass* baseClass = GST_BASE_SRC_GET_CLASS(source);
    if (baseClass->unlock) baseClass->unlock(GST_BASE_SRC(source));
}

}  // namespace

PipeWireStartWatch::~PipeWireStartWatch() {
    Stop();
}

void PipeWireStartWatch::Watch(std::chrono::milliseconds limit) {
    Stop();
    auto cancel = std::make_shared<Cancel>();
    cancel_ = cancel;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    thread_ = std::thread([cancel, deadline, limit, source = RefElement(source_)] {
        {
            std::unique_lock lock(cancel->mutex);
            if (cancel->changed.wait_until(lock, deadline, [&] { return cancel->cancelled; }))
                return;
        }
        GiveUp(source.get(), limit);
    });
}

void PipeWireStartWatch::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(cancel_->mutex);
        cancel_->cancelled = true;
    }
    cancel_->changed.notify_all();
    thread_.join();
}

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/BusWatch.h"

#include <unistd.h>

#include "platform/gst/cameras/DeviceHolders.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GuiThread.h"
#include "platform/gst/graph/FailureInputs.h"
#include "platform/toolkit/OncePerSecond.h"

namespace gstplatform {

using QuartzTypeLib::FailureCause;
using QuartzTypeLib::GraphFailure;

// Listens to a pipeline's bus through a sync handler, which GStreamer calls on whichever thread
// posts the message. Errors and the end of the stream become failures in the mailbox, warnings go
// to the log at a limited rate for each kind, and latency changes are passed on to the GUI thread.
// The state those paths need lives here, owned jointly by the watch and the installed handler.
struct BusWatch::Shared : std::enable_shared_from_this<BusWatch::Shared> {
    std::shared_ptr<GraphMailbox> mailbox;
    std::function<void()> latencyChanged;  // read on the GUI thread only

    // Guards lastError and warnings, which posting threads change while another thread may call
    // LastError. The two members above are set before the handler is installed and need no lock.
    mutable std::mutex mutex;
    std::string lastError;
    std::map<std::string, toolkit::OncePerSecond> warnings;  // by kind

    void OnError(GstMessage* message);
    void OnWarning(GstMessage* message);
};

namespace {

// Frees the handler's heap-allocated pointer, which gives up one reference; Shared itself goes
// with the last one.
void DeleteShared(gpointer shared) {
    delete static_cast<std::shared_ptr<BusWatch::Shared>*>(shared);
}

const char* SourceName(GstMessage* message) {
    GstObject* source = GST_MESSAGE_SRC(message);
    return source && GST_OBJECT_NAME(source) ? GST_OBJECT_NAME(source) : "the graph";
}

// The device node of a camera source that posted a message, else empty.
std::string DeviceNodeOf(GstMessage* message) {
    // The device-fd property picks out the elements to ask, since reading a property an object
    // lacks makes GLib complain.
    GstObject* source = GST_MESSAGE_SRC(message);
    if (!source || !G_IS_OBJECT(source) ||
        !g_object_class_find_property(G_OBJECT_GET_CLASS(source), "device-fd"))
        return "";
    gchar* node = nullptr;
    g_object_get(source, "device", &node, nullptr);
    // g_object_get returns a copy of the string that the caller must free; the return below copies
    // it once more before this owner goes.
    GCharPtr owned(node);
    return node ? node : "";
}

}  // namespace

BusWatch::BusWatch(GstElement* pipeline, std::shared_ptr<GraphMailbox> mailbox,
                   std::function<void()> latencyChanged)
    : bus_(gst_element_get_bus(pipeline)), shared_(std::make_shared<Shared>()) {
    shared_->mailbox = std::move(mailbox);
    shared_->latencyChanged = std::move(latencyChanged);
    // Installed last, because messages may arrive from other threads from here on and need both
    // members filled in. The bus takes over the new pointer and releases it through DeleteShared.
    gst_bus_set_sync_handler(bus_.get(), &BusWatch::OnMessage, new std::shared_ptr<Shared>(shared_),
                             &DeleteShared);
}

BusWatch::~BusWatch() {
    gst_bus_set_sync_handler(bus_.get(), nullptr, nullptr, nullptr);
}

std::string BusWatch::LastError() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lastError;
}

GstBusSyncReply BusWatch::OnMessage(GstBus*, GstMessage* message, gpointer user) {
    Shared& shared = **static_cast<std::shared_ptr<Shared>*>(user);
    switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR:
            shared.OnError(message);
            break;
        case GST_MESSAGE_WARNING:
            shared.OnWarning(message);
            break;
        case GST_MESSAGE_EOS:
            STILLFRAME_TRACE("the camera ended its stream");
            // An end of stream carries no error, so cause and text are set here, and LastError
            // keeps what it had.
            shared.mailbox->PutFailure({FailureCause::Ended, "the camera ended its stream"});
            break;
        case GST_MESSAGE_LATENCY:
            // Elements that appear after the start (the decoder) change the graph's latency;
            // GStreamer leaves recomputing it to the application.
            PostToGuiThread([weak = shared.weak_from_this()] {
                // The task runs later, perhaps after the watch has gone. The weak pointer then
                // gives null and nothing is called; otherwise the locked one keeps Shared alive
                // through the callback.
                if (auto alive = weak.lock(); alive && alive->latencyChanged)
                    alive->latencyChanged();
            });
            break;
        default:
            break;
    }
    // Nobody pops this bus: every message ends here. A handler that drops a message owns it.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

void BusWatch::Shared::OnError(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    // Parsing hands out copies of the error and the debug text, which the two owners below free on
    // return.
    gst_message_parse_error(message, &raw, &debug);
    ErrorPtr error(raw);
    GCharPtr detail(debug);
    std::string reason = error ? error->message : "unknown error";
    kGraphLog.Warning("error from %s: %s (%s)", SourceName(message), reason.c_str(),
                      detail ? detail.get() : "");
    {
        // Held for the assignment only, so that LastError does not wait for the device lookup and
        // the search for holders below.
        std::lock_guard lock(mutex);
        lastError = reason;
    }
    const std::string node = DeviceNodeOf(message);
    const GstStructure* details = nullptr;  // the message's own
    gst_message_parse_error_details(message, &details);
    GraphFailure failure{CauseOfError(error.get(), detail.get(), node, details), reason};
    // Looked for now, while the other program still holds the camera.
    if (failure.cause == FailureCause::Busy)
        failure.holders = camera::OtherHolders(ProcessesHolding(node), ::getpid());
    // Put last, once the holders are filled in, because the failure is moved away here.
    mailbox->PutFailure(std::move(failure));
}

void BusWatch::Shared::OnWarning(GstMessage* message) {
    GError* raw = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_warning(message, &raw, &debug);
    ErrorPtr warning(raw);
    GCharPtr detail(debug);
    const std::string text = warning ? warning->message : "";
    // The kind joins source and text, so a repeating warning from one element does not silence a
    // different one. The debug detail is left out, so messages differing only there count as the
    // same kind.
    const std::string kind = std::string(SourceName(message)) + ": " + text;
    {
        std::lock_guard lock(mutex);
        if (!warnings[kind].Due()) return;
    }
    kGraphLog.Warning("warning from %s (%s)", kind.c_str(), detail ? detail.get() : "");
}

}  // namespace gstplatform

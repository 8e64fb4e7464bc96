// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/graph/GraphCore.h"

#include <algorithm>
#include <string>

#include "platform/gst/core/GstErrors.h"
#include "platform/gst/core/GstInit.h"

namespace gstplatform {

using QuartzTypeLib::E_FAIL;

namespace {

std::int32_t StateNumber(GstState state) {
    switch (state) {
        case GST_STATE_PLAYING:
            return QuartzTypeLib::State_Running;
        case GST_STATE_PAUSED:
            return QuartzTypeLib::State_Paused;
        default:
            return QuartzTypeLib::State_Stopped;
    }
}

const char* LinkFailure(GstPadLinkReturn result) {
    switch (result) {
        case GST_PAD_LINK_WRONG_HIERARCHY:
            return "the pins are not in the same graph";
        case GST_PAD_LINK_WAS_LINKED:
            return "a pin is already connected";
        case GST_PAD_LINK_WRONG_DIRECTION:
            return "the pins have the wrong directions";
        case GST_PAD_LINK_NOFORMAT:
            return "the pins have no format in common";
        case GST_PAD_LINK_NOSCHED:
            return "the pins cannot be scheduled together";
        default:
            return "the pins refused the connection";
    }
}

HRESULT LinkResult(GstPadLinkReturn result) {
    switch (result) {
        case GST_PAD_LINK_WAS_LINKED:
            return QuartzTypeLib::VFW_E_ALREADY_CONNECTED;
        case GST_PAD_LINK_WRONG_DIRECTION:
            return VFW_E_INVALID_DIRECTION;
        case GST_PAD_LINK_NOFORMAT:
            return QuartzTypeLib::VFW_E_NO_ACCEPTABLE_TYPES;
        default:
            return QuartzTypeLib::VFW_E_CANNOT_CONNECT;
    }
}

}  // namespace

GraphCore::GraphCore(std::shared_ptr<const camera::ProfileStore> profiles)
    : profiles_(std::move(profiles)) {
    EnsureGstInitialized();
    pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    if (!pipeline_) Fail(QuartzTypeLib::E_OUTOFMEMORY, "a pipeline could not be made");
    SettleMonitor::AttachTo(pipeline_.get(), settle_);
}

GraphCore::~GraphCore() {
    Halt();
    filters_.clear();
    pipeline_.reset();
}

void GraphCore::WatchBus(std::function<void()> latencyChanged) {
    busWatch_ = std::make_unique<BusWatch>(pipeline_.get(), mailbox_, std::move(latencyChanged));
}

void GraphCore::Halt() {
    ReturnHeldBuffers();
    // NULL joins the streaming threads. They never wait for the GUI thread (frames and errors
    // reach it by queued calls that are dropped once this graph is gone), so this cannot block.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    settle_->Stopped();
    busWatch_.reset();
    mailbox_->ClearFrame();
}

// A camera's buffer pool stops, and lets go of the device, only once all its buffers are back.
// The renderer's newest frame holds one of them: it lets go before the graph stops. The picture
// on screen is the renderer's own memory and stays.
void GraphCore::ReturnHeldBuffers() {
    mailbox_->ClearFrame();
}

bool GraphCore::IsStopped() const {
    GstState current = GST_STATE(pipeline_.get()), pending = GST_STATE_PENDING(pipeline_.get());
    return current <= GST_STATE_READY && pending <= GST_STATE_READY;
}

std::shared_ptr<FilterInstance> GraphCore::AddFilter(const FilterRecipe& recipe) {
    if (!IsStopped()) Fail(VFW_E_NOT_STOPPED, "filters are added only while the graph is stopped");
    std::shared_ptr<FilterInstance> filter = FilterInstance::Make(recipe, *profiles_);
    if (!gst_bin_add(GST_BIN(pipeline_.get()), filter->Bin()))
        Fail(E_FAIL, "the filter " + recipe.name + " could not be added to the graph");
    gst_element_sync_state_with_parent(filter->Bin());
    filters_.push_back(filter);
    return filter;
}

void GraphCore::Connect(GstPad* out, GstPad* in) {
    if (!IsStopped()) Fail(VFW_E_NOT_STOPPED, "pins connect only while the graph is stopped");
    if (GST_PAD_DIRECTION(out) != GST_PAD_SRC || GST_PAD_DIRECTION(in) != GST_PAD_SINK)
        Fail(VFW_E_INVALID_DIRECTION, "a connection runs from an output pin to an input pin");
    GstPadLinkReturn result = gst_pad_link_full(out, in, GST_PAD_LINK_CHECK_CAPS);
    if (result != GST_PAD_LINK_OK)
        Fail(LinkResult(result), std::string("cannot connect ") + GST_PAD_NAME(out) + " to " +
                                     GST_PAD_NAME(in) + ": " + LinkFailure(result));
}

void GraphCore::Disconnect(GstPad* pin) {
    if (!IsStopped()) Fail(VFW_E_NOT_STOPPED, "pins disconnect only while the graph is stopped");
    PadPtr peer(gst_pad_get_peer(pin));
    if (!peer) return;  // not connected: nothing to do
    if (GST_PAD_DIRECTION(pin) == GST_PAD_SRC)
        gst_pad_unlink(pin, peer.get());
    else
        gst_pad_unlink(peer.get(), pin);
}

void GraphCore::ChangeState(GstState state, const char* what) {
    if (gst_element_set_state(pipeline_.get(), state) != GST_STATE_CHANGE_FAILURE) return;
    // The failure is raised here; the errors it posted are not reported again.
    mailbox_->FailureRaised();
    std::string reason = busWatch_ ? busWatch_->LastError() : "";
    Fail(E_FAIL, std::string("the graph cannot ") + what + (reason.empty() ? "" : ": " + reason));
}

void GraphCore::Run() {
    if (IsStopped()) {
        mailbox_->BeginRun();
        std::string controlNode;
        for (const auto& filter : filters_)
            if (CaptureSource* source = filter->Source()) {
                source->RunStarting();
                if (controlNode.empty()) controlNode = source->DeviceNode();
            }
        settle_->Started(controlNode);
    } else {
        mailbox_->Resumed();
    }
    ChangeState(GST_STATE_PLAYING, "run");
}

void GraphCore::Pause() {
    ChangeState(GST_STATE_PAUSED, "pause");
}

void GraphCore::Stop() {
    // Errors of the run that ends are moot now.
    mailbox_->EndRun();
    ReturnHeldBuffers();
    settle_->Stopped();
    ChangeState(GST_STATE_READY, "stop");
}

std::int32_t GraphCore::GetState(std::int32_t timeoutMs) {
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    GstClockTime timeout =
        timeoutMs < 0 ? GST_CLOCK_TIME_NONE : GstClockTime(timeoutMs) * GST_MSECOND;
    GstStateChangeReturn result =
        gst_element_get_state(pipeline_.get(), &current, &pending, timeout);
    // ASYNC: still changing, `current` is the state the graph is still in. NO_PREROLL: a live
    // graph in PAUSED, which cannot cue a frame but has reached the state.
    if (result == GST_STATE_CHANGE_FAILURE) {
        std::string reason = busWatch_ ? busWatch_->LastError() : "";
        Fail(E_FAIL,
             "the graph failed to change its state" + (reason.empty() ? "" : ": " + reason));
    }
    return StateNumber(current);
}

void GraphCore::SetErrorHandler(QuartzTypeLib::IGraphEvents::ErrorHandler handler) {
    mailbox_->SetErrorHandler(std::move(handler));
}

bool GraphCore::WaitForSettledPicture(std::int32_t timeoutMs) {
    // The renderer hands the settle monitor each frame before the mailbox, so a frame's wake-up
    // finds the verdict that frame gave.
    return mailbox_->WaitForFrameWhere([this] { return settle_->Settled(); },
                                       std::chrono::milliseconds(std::max(timeoutMs, 0)));
}

void GraphCore::WhenPictureSettled(std::function<void()> handler) {
    // The frames' own verdicts end the wait, as they do the blocking one.
    mailbox_->WhenFrameWhere([settle = settle_] { return settle->Settled(); }, std::move(handler));
}

bool GraphCore::WaitForPicture(std::int32_t timeoutMs) {
    return mailbox_->WaitForPicture(std::chrono::milliseconds(std::max(timeoutMs, 0)));
}

std::optional<QuartzTypeLib::GraphFailure> GraphCore::RunFailure() {
    return mailbox_->RunFailure();
}

std::chrono::milliseconds GraphCore::SinceProgress() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(mailbox_->SinceProgress());
}

// A live graph whose camera sends nothing never completes its change to PLAYING: the target
// state counts.
bool GraphCore::MeantToRun() {
    return GST_STATE_TARGET(pipeline_.get()) == GST_STATE_PLAYING;
}

}  // namespace gstplatform

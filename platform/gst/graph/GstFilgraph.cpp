#include "platform/gst/graph/GstFilgraph.h"

#include <algorithm>

#include "platform/gst/graph/GraphObjects.h"
#include "platform/gst/core/GstErrors.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/graph/NoPictureLimit.h"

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

GstFilgraph::GstFilgraph(std::shared_ptr<const camera::ProfileStore> profiles)
    : profiles_(std::move(profiles)),
      // The style a renderer's own window starts with; the owner of the window clears bits.
      windowStyle_(QuartzTypeLib::WS_OVERLAPPEDWINDOW | QuartzTypeLib::WS_CLIPSIBLINGS |
                   QuartzTypeLib::WS_CLIPCHILDREN) {
    EnsureGstInitialized();
    pipeline_.reset(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    if (!pipeline_) Fail(QuartzTypeLib::E_OUTOFMEMORY, "a pipeline could not be made");
}

std::shared_ptr<GstFilgraph> GstFilgraph::Create(
    std::shared_ptr<const camera::ProfileStore> profiles) {
    std::shared_ptr<GstFilgraph> graph(new GstFilgraph(std::move(profiles)));
    graph->Attach();
    return graph;
}

void GstFilgraph::Attach() {
    busWatch_ = std::make_unique<BusWatch>(pipeline_.get(), mailbox_, [weak = weak_from_this()] {
        if (auto graph = weak.lock()) gst_bin_recalculate_latency(GST_BIN(graph->pipeline_.get()));
    });
    mailbox_->SetFrameReceiver([weak = weak_from_this()](const HeldFrame& frame) {
        // A frame rendered while no pane was shown leaves the picture as it is.
        if (auto graph = weak.lock(); graph && graph->window_ && !frame.pane.isNull())
            graph->window_->SetFrame(frame.pane);
    });
    WatchForPictures();
}

GstFilgraph::~GstFilgraph() {
    pictureWatchdog_.stop();
    ReturnHeldBuffers();
    // NULL joins the streaming threads. They never wait for the GUI thread (frames and errors
    // reach it by queued calls that are dropped once this graph is gone), so this cannot block.
    gst_element_set_state(pipeline_.get(), GST_STATE_NULL);
    busWatch_.reset();
    mailbox_->ClearFrame();
    delete window_.data();
    filters_.clear();
    pipeline_.reset();
}

void GstFilgraph::WatchForPictures() {
    const std::chrono::milliseconds noPictureLimit = NoPictureLimit();
    pictureWatchdog_.setInterval(
        std::min<std::chrono::milliseconds>(noPictureLimit / 4, std::chrono::seconds(1)));
    QObject::connect(&pictureWatchdog_, &QTimer::timeout, [this, noPictureLimit] {
        // Paused graphs deliver nothing by design; the clock restarts when they run again. A live
        // graph whose camera sends nothing never completes its change to PLAYING: the target
        // state counts.
        if (GST_STATE_TARGET(pipeline_.get()) != GST_STATE_PLAYING ||
            mailbox_->SinceProgress() < noPictureLimit)
            return;
        STILLFRAME_TRACE("no frame for %lld ms", static_cast<long long>(noPictureLimit.count()));
        mailbox_->PutFailure(
            {QuartzTypeLib::FailureCause::NoPicture, "the camera sends no picture"});
        pictureWatchdog_.stop();
    });
}

// A camera's buffer pool stops, and lets go of the device, only once all its buffers are back.
// The renderer's newest frame holds one of them: it lets go before the graph stops. The picture
// on screen is the renderer's own memory and stays.
void GstFilgraph::ReturnHeldBuffers() {
    mailbox_->ClearFrame();
}

bool GstFilgraph::IsStopped() const {
    GstState current = GST_STATE(pipeline_.get()), pending = GST_STATE_PENDING(pipeline_.get());
    return current <= GST_STATE_READY && pending <= GST_STATE_READY;
}

std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> GstFilgraph::RegFilterCollection() {
    std::vector<std::shared_ptr<QuartzTypeLib::IRegFilterInfo>> collection;
    for (FilterRecipe& recipe : RegisteredFilters())
        collection.push_back(std::make_shared<RegFilterInfo>(weak_from_this(), std::move(recipe)));
    return collection;
}

std::shared_ptr<FilterInstance> GstFilgraph::AddFilter(const FilterRecipe& recipe) {
    if (!IsStopped()) Fail(VFW_E_NOT_STOPPED, "filters are added only while the graph is stopped");
    std::shared_ptr<FilterInstance> filter = FilterInstance::Make(recipe, *profiles_);
    if (!gst_bin_add(GST_BIN(pipeline_.get()), filter->Bin()))
        Fail(E_FAIL, "the filter " + recipe.name + " could not be added to the graph");
    gst_element_sync_state_with_parent(filter->Bin());
    if (GstElement* sink = filter->AppSink()) DeliverSamples(sink, mailbox_, paneRenderer_);
    filters_.push_back(filter);
    return filter;
}

void GstFilgraph::Connect(GstPad* out, GstPad* in) {
    if (!IsStopped()) Fail(VFW_E_NOT_STOPPED, "pins connect only while the graph is stopped");
    if (GST_PAD_DIRECTION(out) != GST_PAD_SRC || GST_PAD_DIRECTION(in) != GST_PAD_SINK)
        Fail(VFW_E_INVALID_DIRECTION, "a connection runs from an output pin to an input pin");
    GstPadLinkReturn result = gst_pad_link_full(out, in, GST_PAD_LINK_CHECK_CAPS);
    if (result != GST_PAD_LINK_OK)
        Fail(LinkResult(result), std::string("cannot connect ") + GST_PAD_NAME(out) + " to " +
                                     GST_PAD_NAME(in) + ": " + LinkFailure(result));
}

void GstFilgraph::Disconnect(GstPad* pin) {
    if (!IsStopped()) Fail(VFW_E_NOT_STOPPED, "pins disconnect only while the graph is stopped");
    PadPtr peer(gst_pad_get_peer(pin));
    if (!peer) return;  // not connected: nothing to do
    if (GST_PAD_DIRECTION(pin) == GST_PAD_SRC)
        gst_pad_unlink(pin, peer.get());
    else
        gst_pad_unlink(peer.get(), pin);
}

void GstFilgraph::ChangeState(GstState state, const char* what) {
    if (gst_element_set_state(pipeline_.get(), state) != GST_STATE_CHANGE_FAILURE) return;
    // The failure is raised here; the errors it posted are not reported again.
    mailbox_->FailureRaised();
    std::string reason = busWatch_->LastError();
    Fail(E_FAIL, std::string("the graph cannot ") + what + (reason.empty() ? "" : ": " + reason));
}

void GstFilgraph::Run() {
    if (IsStopped())
        mailbox_->BeginRun();
    else
        mailbox_->Resumed();
    pictureWatchdog_.start();
    ChangeState(GST_STATE_PLAYING, "run");
}

void GstFilgraph::Pause() {
    ChangeState(GST_STATE_PAUSED, "pause");
}

void GstFilgraph::Stop() {
    pictureWatchdog_.stop();
    // Errors of the run that ends are moot now.
    mailbox_->EndRun();
    ReturnHeldBuffers();
    ChangeState(GST_STATE_READY, "stop");
}

std::int32_t GstFilgraph::GetState(std::int32_t timeoutMs) {
    GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
    GstClockTime timeout =
        timeoutMs < 0 ? GST_CLOCK_TIME_NONE : GstClockTime(timeoutMs) * GST_MSECOND;
    GstStateChangeReturn result =
        gst_element_get_state(pipeline_.get(), &current, &pending, timeout);
    // ASYNC: still changing, `current` is the state the graph is still in. NO_PREROLL: a live
    // graph in PAUSED, which cannot cue a frame but has reached the state.
    if (result == GST_STATE_CHANGE_FAILURE) {
        std::string reason = busWatch_->LastError();
        Fail(E_FAIL,
             "the graph failed to change its state" + (reason.empty() ? "" : ": " + reason));
    }
    return StateNumber(current);
}

std::shared_ptr<FilterInstance> GstFilgraph::FilterOfPad(GstPad* pad) const {
    ElementPtr parent(gst_pad_get_parent_element(pad));
    for (const auto& filter : filters_)
        if (filter->Bin() == parent.get()) return filter;
    return nullptr;
}

std::optional<GstFilgraph::Size> GstFilgraph::NegotiatedSize(const FilterInstance& renderer) const {
    PadPtr sinkPad(gst_element_get_static_pad(renderer.AppSink(), "sink"));
    CapsPtr caps(gst_pad_get_current_caps(sinkPad.get()));
    int width = 0, height = 0;
    if (!caps || gst_caps_get_size(caps.get()) == 0) return std::nullopt;
    const GstStructure* s = gst_caps_get_structure(caps.get(), 0);
    if (!gst_structure_get_int(s, "width", &width) || !gst_structure_get_int(s, "height", &height))
        return std::nullopt;
    return Size{width, height};
}

// Before data flows, the size is the format the camera upstream is fixed to: follow the
// connections from the renderer's input back to the capture filter.
std::optional<GstFilgraph::Size> GstFilgraph::SizeUpstreamOf(GstPad* input) const {
    for (std::size_t hops = 0; input && hops <= filters_.size(); ++hops) {
        PadPtr peer(gst_pad_get_peer(input));
        if (!peer) return std::nullopt;
        std::shared_ptr<FilterInstance> filter = FilterOfPad(peer.get());
        if (!filter) return std::nullopt;
        if (CaptureSource* source = filter->Source()) {
            if (!source->Format()) return std::nullopt;
            return Size{source->Format()->width, source->Format()->height};
        }
        input = filter->Input();
    }
    return std::nullopt;
}

std::optional<GstFilgraph::Size> GstFilgraph::KnownVideoSize() const {
    const FilterInstance* renderer = nullptr;
    for (const auto& filter : filters_)
        if (filter->Kind() == FilterKind::Renderer) {
            PadPtr peer(gst_pad_get_peer(filter->Input()));
            if (peer || !renderer) renderer = filter.get();
            if (peer) break;
        }
    if (!renderer) return std::nullopt;
    if (auto size = NegotiatedSize(*renderer)) return size;
    return SizeUpstreamOf(renderer->Input());
}

GstFilgraph::Size GstFilgraph::VideoSize() const {
    if (auto size = KnownVideoSize()) return *size;
    Fail(E_FAIL, "the video size is not known: no renderer is connected to a camera");
}

std::int32_t GstFilgraph::VideoWidth() {
    return VideoSize().width;
}

std::int32_t GstFilgraph::VideoHeight() {
    return VideoSize().height;
}

void GstFilgraph::GetCurrentImage(std::int32_t& bufferSize, void* buffer) {
    HeldFrame frame = mailbox_->Newest();
    if (frame.isNull()) Fail(E_FAIL, "no frame has arrived from the camera yet");
    std::optional<PixelSize> size = snapshotWriter_.FrameSize(frame.sample.get());
    if (!size) Fail(E_FAIL, snapshotWriter_.Error());
    std::int64_t needed = PackedDibSize(*size);
    if (needed > INT32_MAX) Fail(QuartzTypeLib::E_OUTOFMEMORY, "the frame is too large");
    if (!buffer) Fail(QuartzTypeLib::E_POINTER, "no buffer for the frame");
    if (bufferSize < needed)
        Fail(QuartzTypeLib::E_OUTOFMEMORY, "the buffer of " + std::to_string(bufferSize) +
                                               " bytes cannot hold the frame of " +
                                               std::to_string(needed) + " bytes");
    if (!snapshotWriter_.Write(frame.sample.get(), *size, buffer))
        Fail(E_FAIL, snapshotWriter_.Error());
    bufferSize = std::int32_t(needed);
}

void GstFilgraph::SetErrorHandler(ErrorHandler handler) {
    mailbox_->SetErrorHandler(std::move(handler));
}

bool GstFilgraph::WaitForPicture(std::int32_t timeoutMs) {
    return mailbox_->WaitForPicture(std::chrono::milliseconds(std::max(timeoutMs, 0)));
}

std::optional<QuartzTypeLib::GraphFailure> GstFilgraph::RunFailure() {
    return mailbox_->RunFailure();
}

}  // namespace gstplatform

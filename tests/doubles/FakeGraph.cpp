// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/doubles/FakeGraph.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/gdi/Gdi.h"
#include "platform/quartz/RunMailbox.h"

namespace fakes {

using namespace QuartzTypeLib;

namespace {

// The reference is weak so that remembering the last graph does not keep it alive. A strong one
// would hold graphsAlive above zero and LastGraph would go on reporting a graph its owner had
// released.
std::weak_ptr<FakeGraph>& Last() {
    static std::weak_ptr<FakeGraph> last;
    return last;
}

// Connected pins point at each other weakly, so a connection neither forms an ownership cycle nor
// keeps a filter's pins alive. Pins must be held by a shared_ptr, because connecting calls
// shared_from_this.
class FakePin : public IPinInfo, public std::enable_shared_from_this<FakePin> {
public:
    FakePin(std::shared_ptr<GraphScript> script, std::string name)
        : script_(std::move(script)), name_(std::move(name)) {}

    std::string Name() override { return name_; }

    // The attempt is logged before the refusal checks, so a test sees refused connections in the
    // log too. Only a pin of a foreign type fails before the log entry, as it has no name_ to
    // write.
    void ConnectDirect(const std::shared_ptr<IPinInfo>& other) override {
        auto peer = std::dynamic_pointer_cast<FakePin>(other);
        if (!peer) throw ComError(E_POINTER, "FakePin", "not a pin of this graph");
        script_->log.push_back("ConnectDirect " + name_ + ">" + peer->name_);
        if (script_->refuseConnectFrom.count(name_))
            throw ComError(VFW_E_CANNOT_CONNECT, "FakePin", "connection refused");
        // An expired pointer counts as unconnected, so a pin whose peer was destroyed can be
        // connected again without a Disconnect.
        if (!connectedTo_.expired() || !peer->connectedTo_.expired())
            throw ComError(VFW_E_ALREADY_CONNECTED, "FakePin", "already connected");
        // Both ends are recorded, which lets Disconnect on either pin free the two of them.
        connectedTo_ = peer;
        peer->connectedTo_ = shared_from_this();
    }

    // Also logged when the pin is not connected; the call then changes nothing else.
    void Disconnect() override {
        script_->log.push_back("Disconnect " + name_);
        if (auto peer = connectedTo_.lock()) peer->connectedTo_.reset();
        connectedTo_.reset();
    }

private:
    std::shared_ptr<GraphScript> script_;
    std::string name_;
    std::weak_ptr<FakePin> connectedTo_;
};

// The pins are made once in the constructor, so repeated calls of Pins hand out the same objects
// and their connections persist between calls.
class FakeFilter : public IFilterInfo {
public:
    FakeFilter(const std::shared_ptr<GraphScript>& script, const FilterSpec& entry)
        : name_(entry.name) {
        for (const auto& pin : entry.pins) pins_.push_back(std::make_shared<FakePin>(script, pin));
    }
    std::string Name() override { return name_; }
    std::vector<std::shared_ptr<IPinInfo>> Pins() override { return {pins_.begin(), pins_.end()}; }

private:
    std::string name_;
    std::vector<std::shared_ptr<FakePin>> pins_;
};

}  // namespace

// Run, Pause and Stop only set a target, and GetState polls move the reported state towards it.
// Frames and failures go through the mailbox, while time comes from the script's clock. The graph
// must be owned by a shared_ptr, since the registered filters and the queued questions refer to it
// through weak_from_this.
class FakeGraph : public IMediaControl,
                  public IBasicVideo2,
                  public IVideoWindow,
                  public IGraphEvents,
                  public std::enable_shared_from_this<FakeGraph> {
public:
    explicit FakeGraph(std::shared_ptr<GraphScript> script) : script_(std::move(script)) {
        ++script_->graphsCreated;
        ++script_->graphsAlive;
    }
    ~FakeGraph() override { --script_->graphsAlive; }

    // IMediaControl
    void Run() override {
        script_->log.push_back("Run");
        // Thrown before anything but the log has changed, so after a failed Run the graph keeps
        // its former target and no new run has begun.
        if (script_->runFails != S_OK) throw ComError(script_->runFails, "FakeGraph", "Run failed");
        // A new run begins only from a stopped target; Run after Pause keeps the mailbox's run and
        // the remaining polls. The target is tested and not state_, so a Run that follows a Stop
        // still in progress counts as a fresh start.
        if (target_ == State_Stopped) {
            mailbox_->BeginRun();
            lastProgress_ = script_->clock;
            // What the camera's streaming thread would report soon after the start.
            if (!filterNames_.empty())
                if (auto failure = script_->startFailures.find(filterNames_.front());
                    failure != script_->startFailures.end())
                    mailbox_->PutFailure(failure->second);
            // With 0 the first frame is there at once. With 2 the second WaitForPicture call
            // delivers it, and -1 never counts down to a frame.
            picturePollsLeft_ = script_->picturePolls;
            if (picturePollsLeft_ == 0) PutFrame();
            settlePollsLeft_ = script_->settlePolls;
        } else {
            // Resumed: the no-picture clock starts afresh.
            lastProgress_ = script_->clock;
        }
        Head(State_Running);
    }
    void Pause() override {
        script_->log.push_back("Pause");
        Head(State_Paused);
    }
    void Stop() override {
        script_->log.push_back("Stop");
        // A failing Stop leaves the mailbox's run open and the target as it was, so the graph
        // still counts as meant to run if it did before.
        if (script_->stopFails != S_OK)
            throw ComError(script_->stopFails, "FakeGraph", "Stop failed");
        mailbox_->EndRun();
        Head(State_Stopped);
    }
    std::int32_t GetState(std::int32_t timeoutMs) override {
        script_->log.push_back("GetState " + std::to_string(timeoutMs));
        // Tested against the target and before the poll count, so each call throws until another
        // target is set, even when the state change needed no polls.
        if (script_->getStateFailsFor.count(target_))
            throw ComError(E_FAIL, "FakeGraph", "the state change failed");
        // With pollsToComplete at 2, two calls still return the old state and the third returns
        // the new one. A negative count is never lowered, so the change never completes.
        if (pollsLeft_ != 0) {
            if (pollsLeft_ > 0) --pollsLeft_;
            // This spends real time, for callers that measure their own deadline; the script's
            // clock does not move.
            if (script_->pollsTakeTheirTimeout)
                std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return state_;
        }
        state_ = target_;
        return state_;
    }
    std::vector<std::shared_ptr<IRegFilterInfo>> RegFilterCollection() override;

    // IBasicVideo2
    std::int32_t VideoWidth() override { return script_->videoWidth; }
    std::int32_t VideoHeight() override { return script_->videoHeight; }
    // bufferSize is the capacity on entry and the number of bytes copied on return. It is left
    // unchanged when the call throws.
    void GetCurrentImage(std::int32_t& bufferSize, void* buffer) override {
        script_->log.push_back("GetCurrentImage " + std::to_string(bufferSize));
        const auto& frame = script_->frame;
        if (frame.empty()) throw ComError(E_FAIL, "FakeGraph", "no frame");
        // The negative test must come first: cast to size_t, -1 would become a huge capacity and
        // pass the comparison.
        if (bufferSize < 0 || static_cast<std::size_t>(bufferSize) < frame.size())
            throw ComError(E_OUTOFMEMORY, "FakeGraph", "buffer too small");
        std::memcpy(buffer, frame.data(), frame.size());
        bufferSize = static_cast<std::int32_t>(frame.size());
    }

    // IVideoWindow
    std::int32_t FullScreenMode() override { return window_.fullScreenMode; }
    void SetFullScreenMode(std::int32_t v) override {
        Set("FullScreenMode", window_.fullScreenMode, v);
    }
    std::int32_t Left() override { return window_.videoLeft; }
    void SetLeft(std::int32_t v) override { Set("Left", window_.videoLeft, v); }
    std::int32_t Top() override { return window_.videoTop; }
    void SetTop(std::int32_t v) override { Set("Top", window_.videoTop, v); }
    std::int32_t Width() override { return window_.videoWidth; }
    void SetWidth(std::int32_t v) override { Set("Width", window_.videoWidth, v); }
    std::int32_t Height() override { return window_.videoHeight; }
    void SetHeight(std::int32_t v) override { Set("Height", window_.videoHeight, v); }
    std::int32_t WindowStyle() override { return window_.windowStyle; }
    void SetWindowStyle(std::int32_t v) override { Set("WindowStyle", window_.windowStyle, v); }
    toolkit::WindowHandle Owner() override { return window_.owner; }
    void SetOwner(toolkit::WindowHandle v) override { Set("Owner", window_.owner, v); }
    std::int32_t Visible() override { return window_.visible; }
    void SetVisible(std::int32_t v) override { Set("Visible", window_.visible, v); }

    // IGraphEvents
    void SetErrorHandler(ErrorHandler handler) override {
        // The flag is taken before the move, after which the handler's content is unspecified. An
        // empty handler clears the flag, and PostError then refuses to post.
        script_->errorHandlerSet = static_cast<bool>(handler);
        mailbox_->SetErrorHandler(std::move(handler));
    }
    bool WaitForPicture(std::int32_t) override {
        // The test for a positive count keeps -1 from ever delivering and 0 from delivering a
        // second first frame. The mailbox is then asked with no waiting time, so the caller's
        // time-out costs a test nothing.
        if (picturePollsLeft_ > 0 && --picturePollsLeft_ == 0) PutFrame();
        return mailbox_->WaitForPicture(std::chrono::milliseconds(0));
    }
    std::optional<GraphFailure> RunFailure() override { return mailbox_->RunFailure(); }
    std::chrono::milliseconds SinceProgress() override { return script_->clock - lastProgress_; }
    // Answers from the target, so it is already true while a start is still waiting for its polls.
    bool MeantToRun() override { return target_ == State_Running; }
    // With settlePolls at 2 the first two questions answer false and the third true.
    // WaitForSettledPicture and the queued questions draw on the same count and log the same
    // entry.
    bool PictureSettled() override {
        script_->log.push_back("PictureSettled");
        if (settlePollsLeft_ == 0) return true;
        if (settlePollsLeft_ > 0) --settlePollsLeft_;
        return false;
    }
    // Each wait stands for the frames up to the next verdict: one more question, answered at
    // once, so a test scripts how many waits a settle takes.
    bool WaitForSettledPicture(std::int32_t) override { return PictureSettled(); }
    // Likewise each question posted to the event loop stands for the frames up to the next
    // verdict.
    void WhenPictureSettled(std::function<void()> handler) override {
        // Raising the number invalidates questions already queued for an earlier handler. Passing
        // an empty handler therefore cancels the watch.
        settledHandler_ = std::move(handler);
        ++settledWatch_;
        if (settledHandler_) AskSettledLater(settledWatch_);
    }

    // Posts one question to the event loop, so the handler never runs inside WhenPictureSettled
    // itself. The graph is captured weakly because a queued call may outlive it.
    void AskSettledLater(int watch) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak = weak_from_this(), watch] {
                const std::shared_ptr<FakeGraph> graph = weak.lock();
                // The question lapses when the graph is gone, a later WhenPictureSettled replaced
                // the watch, or no handler is left.
                if (!graph || graph->settledWatch_ != watch || !graph->settledHandler_) return;
                // A run failure ends the watch as well, since the picture may then never settle.
                // The handler can thus be called without a settled picture.
                if (!graph->PictureSettled() && !graph->mailbox_->RunFailure()) {
                    graph->AskSettledLater(watch);
                    return;
                }
                // Moved out and cleared before the call, so it fires once and may set a new
                // handler from within without having it wiped afterwards.
                std::function<void()> handler = std::move(graph->settledHandler_);
                graph->settledHandler_ = nullptr;
                handler();
            },
            Qt::QueuedConnection);
    }

    // As the renderer's streaming thread hands over a frame.
    void PutFrame() {
        // Restarts SinceProgress: it returns zero until the test moves the script's clock on.
        lastProgress_ = script_->clock;
        mailbox_->PutFrame(1);
    }

    // As a streaming thread reports a failure: into the mailbox, drained from the event loop.
    bool PostError(const GraphFailure& failure) {
        if (!script_->errorHandlerSet) return false;
        mailbox_->PutFailure(failure);
        return true;
    }

    // window_ carries only the window properties; names and state are filled in here. The state is
    // the reached one, so a change still waiting for polls shows the old value.
    GraphSnapshot Snapshot() const {
        GraphSnapshot snapshot = window_;
        snapshot.filterNames = filterNames_;
        snapshot.state = state_;
        return snapshot;
    }

    // Order matters, because Run looks up startFailures by the first name added.
    void AddInstance(const std::string& name) { filterNames_.push_back(name); }
    const std::shared_ptr<GraphScript>& Script() const { return script_; }

private:
    // A new request replaces the target and restarts the count, even if the previous change had
    // not completed. With no polls scripted the state changes at once, without any GetState call.
    void Head(std::int32_t target) {
        target_ = target;
        pollsLeft_ = script_->pollsToComplete;
        if (pollsLeft_ == 0) state_ = target;
    }
    void Set(const char* what, std::int32_t& field, std::int32_t value) {
        script_->log.push_back(std::string("VideoWindow.") + what + "=" + std::to_string(value));
        field = value;
    }

    std::shared_ptr<GraphScript> script_;
    std::int32_t state_ = State_Stopped;
    std::int32_t target_ = State_Stopped;
    int pollsLeft_ = 0;
    // The values follow the member order of GraphSnapshot, so reordering that struct silently
    // shifts them.
    GraphSnapshot window_{{}, 0, 0, 0, 0, 0, 0x06CF0000, 0, 0, 0};
    std::vector<std::string> filterNames_;
    // Frames are counted, not kept: nothing above the graph sees them.
    std::shared_ptr<RunMailbox<int>> mailbox_ =
        std::make_shared<RunMailbox<int>>([](std::function<void()> call) {
            // The mailbox hands its calls to this function, which queues them on the application's
            // event loop. A test must process events to see them, and without an application they
            // are dropped.
            if (QCoreApplication* application = QCoreApplication::instance())
                QMetaObject::invokeMethod(application, std::move(call), Qt::QueuedConnection);
        });
    int picturePollsLeft_ = 0;
    int settlePollsLeft_ = 0;
    std::function<void()> settledHandler_;
    int settledWatch_ = 0;
    std::chrono::milliseconds lastProgress_{0};
};

namespace {

// Holds its own copy of the entry, so later edits of the script's registry do not reach it, and a
// weak graph, so a kept collection does not prolong the graph's life.
class FakeRegFilter : public IRegFilterInfo {
public:
    FakeRegFilter(std::weak_ptr<FakeGraph> graph, FilterSpec entry)
        : graph_(std::move(graph)), entry_(std::move(entry)) {}
    std::string Name() override { return entry_.name; }
    // Each call adds another instance to the graph and makes a filter with fresh, unconnected
    // pins.
    std::shared_ptr<IFilterInfo> Filter() override {
        auto graph = graph_.lock();
        if (!graph) throw ComError(E_FAIL, "FakeRegFilter", "the graph is gone");
        graph->Script()->log.push_back("Filter " + entry_.name);
        graph->AddInstance(entry_.name);
        return std::make_shared<FakeFilter>(graph->Script(), entry_);
    }

private:
    std::weak_ptr<FakeGraph> graph_;
    FilterSpec entry_;
};

}  // namespace

// Defined down here because it needs the complete FakeRegFilter, which in turn needs the complete
// FakeGraph. The list is rebuilt from the registry on each call.
std::vector<std::shared_ptr<IRegFilterInfo>> FakeGraph::RegFilterCollection() {
    std::vector<std::shared_ptr<IRegFilterInfo>> collection;
    for (const auto& entry : script_->registry)
        collection.push_back(std::make_shared<FakeRegFilter>(weak_from_this(), entry));
    return collection;
}

// The factory shares ownership of the script, so the script lives at least as long as the
// installed factory. Each new graph replaces the remembered one, even if the older is still alive.
void InstallFakeGraph(const std::shared_ptr<GraphScript>& script) {
    InstallFilgraphFactory([script]() -> std::shared_ptr<IMediaControl> {
        auto graph = std::make_shared<FakeGraph>(script);
        Last() = graph;
        return graph;
    });
}

std::optional<GraphSnapshot> LastGraph() {
    if (auto graph = Last().lock()) return graph->Snapshot();
    return std::nullopt;
}

bool PostGraphError(const std::string& reason, FailureCause cause) {
    auto graph = Last().lock();
    return graph && graph->PostError({cause, reason});
}

bool DeliverFrame() {
    auto graph = Last().lock();
    if (!graph) return false;
    graph->PutFrame();
    return true;
}

// Cameras come first and in the given order; an empty list leaves just the three standard filters.
std::vector<FilterSpec> StandardRegistry(const std::vector<std::string>& cameras) {
    std::vector<FilterSpec> registry;
    for (const auto& camera : cameras) registry.push_back({camera, {"Capture"}});
    registry.push_back({"AVI Decompressor", {"XForm In", "XForm Out"}});
    registry.push_back({"Color Space Converter", {"Input", "XForm Out"}});
    registry.push_back({"Video Renderer", {"VMR Input0"}});
    return registry;
}

// The result is the header followed directly by the pixels. A 2 x 2 picture takes 2 * 2 * 4 = 16
// bytes after the header. Both dimensions must be positive.
std::vector<std::uint8_t> MakePackedDib32(std::int32_t width, std::int32_t height,
                                          std::uint32_t (*pixel)(std::int32_t, std::int32_t)) {
    gdi::BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = gdi::BI_RGB;
    // Rows need no padding, because four bytes per pixel already end each row on the 4-byte
    // boundary that a DIB requires.
    header.biSizeImage = static_cast<std::uint32_t>(width) * height * 4;
    std::vector<std::uint8_t> dib(sizeof header + header.biSizeImage);
    std::memcpy(dib.data(), &header, sizeof header);
    std::uint8_t* bits = dib.data() + sizeof header;
    for (std::int32_t row = 0; row < height; ++row) {
        // Bottom-up: the first row in memory is the bottom row of the picture.
        std::int32_t y = height - 1 - row;
        for (std::int32_t x = 0; x < width; ++x) {
            // The callback counts rows from the top: at a height of 480, memory row 0 asks for y =
            // 479.
            std::uint32_t value = pixel(x, y);
            // Copied in the machine's byte order, so on a little-endian machine 0x00RRGGBB lies in
            // memory as blue, green, red, zero.
            std::memcpy(bits + (static_cast<std::size_t>(row) * width + x) * 4, &value, 4);
        }
    }
    return dib;
}

}  // namespace fakes

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/CameraSession.h"

#include <QCoreApplication>
#include <algorithm>
#include <new>
#include <span>

#include "platform/gdi/Gdi.h"
#include "platform/toolkit/CheckedMath.h"
#include "platform/toolkit/Logging.h"
#include "platform/toolkit/PlatformError.h"
#include "session/DSDib2Pic.h"

using namespace QuartzTypeLib;

namespace session {
namespace {

constexpr const char* kSource = "DSPreview";

// GetState time-outs of the waits, in ms.
constexpr std::int32_t kPollPauseRunMs = 16;
constexpr std::int32_t kPollStopMs = 40;

constexpr logging::Logger kLog{logging::Area::Graph, "session"};

}  // namespace

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

CameraSession::CameraSession()
    : noPictureWatchdog_([this](const GraphFailure& failure) { OnGraphFailure(failure); }) {}

CameraSession::~CameraSession() {
    // A destructor must not throw; a graph that fails while stopping is released all the same.
    try {
        Stop();
    } catch (const std::exception& failure) {
        kLog.Warning("stopping the camera failed: %s", failure.what());
    }
}

std::int32_t CameraSession::State() {
    return mediaControl_ ? mediaControl_->GetState(0) : 0;
}

std::int16_t CameraSession::Pause() {
    if (!mediaControl_) return kNoGraph;
    mediaControl_->Pause();
    return WaitForState(State_Paused, kPollPauseRunMs) ? kStarted : kPauseFailed;
}

std::int16_t CameraSession::Resume() {
    if (!mediaControl_) return kNoGraph;
    mediaControl_->Run();
    return WaitForState(State_Running, kPollPauseRunMs) ? kStarted : kResumeFailed;
}

std::int16_t CameraSession::Start(const std::string& cameraName, const StartHooks& hooks) {
    if (mediaControl_) return kGraphExists;
    // The local reference keeps the graph alive for the whole start, even if a hook stops the
    // session.
    const std::shared_ptr<IMediaControl> graph = CreateFilgraphManager();
    mediaControl_ = graph;
    cameraName_ = cameraName;
    failure_ = {};
    failureReported_ = false;

    // From here on a failure of the platform, or of a hook, fails this start only: the graph is
    // released and the program goes on.
    try {
        const std::int16_t built =
            toolkit::Add16(BuildGraph(graph, cameraName + kFilterChainAfterCamera, kConnections,
                                      captureFilter_, hooks.showPinProps),
                           1, kSource);
        if (mediaControl_ != graph) {
            // A pin-properties hook stopped (or restarted) the camera; what is there now is not
            // this start's to touch.
            kLog.Warning("the camera \"%s\" was stopped while its graph was being built",
                         cameraName.c_str());
            return kStartFailed;
        }
        if (built >= 1) {
            captureFilter_.reset();
            mediaControl_.reset();
            return built;
        }

        basicVideo_ = QueryInterface<IBasicVideo2>(mediaControl_);
        const std::int32_t videoWidth = basicVideo_->VideoWidth();
        const std::int32_t videoHeight = basicVideo_->VideoHeight();
        if (videoWidth <= 0 || videoHeight <= 0)
            throw toolkit::PlatformError(toolkit::kInvalidArgument, kSource,
                                         "the camera reports a video size of " +
                                             std::to_string(videoWidth) + " x " +
                                             std::to_string(videoHeight));
        if (hooks.beforeRun) hooks.beforeRun();

        WatchGraphErrors();
        // The run's own state change counts against the wait: a source may hold it up.
        const auto deadline = std::chrono::steady_clock::now() + limits_.startWait;
        mediaControl_->Run();
        WaitForFirstPicture(deadline);
        return kStarted;
    } catch (const std::exception& failure) {
        AbandonStart(graph, failure);
        return kStartFailed;
    }
}

void CameraSession::Stop() {
    if (!mediaControl_) return;
    StopWatchingGraphErrors();
    // A stop that fails or takes too long still releases the graph: the camera must not stay
    // open behind a front end that shows none.
    try {
        mediaControl_->Stop();
        WaitForState(State_Stopped, kPollStopMs);
    } catch (const std::exception& failure) {
        kLog.Warning("stopping the graph failed: %s", failure.what());
    }
    ReleaseGraph();
}

bool CameraSession::WaitForState(std::int32_t state, std::int32_t pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + limits_.stateWait;
    for (;;) {
        try {
            if (mediaControl_->GetState(pollMs) == state) return true;
        } catch (const toolkit::PlatformError& failure) {
            if (failure.Number() != E_FAIL) throw;
            return false;
        }
        // A camera that hangs would otherwise freeze the program for good.
        if (std::chrono::steady_clock::now() >= deadline) {
            kLog.Warning("the graph did not reach state %d within %lld ms", int(state),
                         static_cast<long long>(limits_.stateWait.count()));
            return false;
        }
    }
}

void CameraSession::WaitForFirstPicture(std::chrono::steady_clock::time_point deadline) {
    // A graph that cannot tell about its pictures is taken as running.
    if (!graphEvents_) return;
    try {
        // The graph wakes the wait with its first frame or its failure. A graph may answer
        // before the deadline without either (the in-memory test graph answers at once).
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (graphEvents_->WaitForPicture(
                    static_cast<std::int32_t>(std::max<long long>(left.count(), 0))))
                return;
            if (std::chrono::steady_clock::now() >= deadline) break;
        }
        kLog.Info("the camera \"%s\" sent no picture within %lld ms of its start; waiting on",
                  cameraName_.c_str(), static_cast<long long>(limits_.startWait.count()));
    } catch (const toolkit::PlatformError& failure) {
        if (failure.Number() == E_FAIL)
            if (std::optional<GraphFailure> cause = graphEvents_->RunFailure()) failure_ = *cause;
        throw;
    }
}

bool CameraSession::PictureSettled() {
    return !graphEvents_ || graphEvents_->PictureSettled();
}

void CameraSession::WaitForSettledPicture() {
    // A graph that cannot tell is taken as settled.
    if (!graphEvents_ || graphEvents_->PictureSettled()) return;
    // The graph's settle watch started its clock at the start or the control change, before
    // now: its verdict comes within this limit, on a frame; the limit here only ends the wait
    // for a camera that stopped sending frames meanwhile.
    if (!graphEvents_->WaitForSettledPicture(static_cast<std::int32_t>(limits_.settleWait.count())))
        kLog.Info("the picture did not settle within %lld ms; taking the newest frame",
                  static_cast<long long>(limits_.settleWait.count()));
}

void CameraSession::WhenPictureSettled(std::function<void()> handler) {
    settledHandler_ = std::move(handler);
    // A graph that cannot tell is taken as settled, as is a session without one.
    if (!graphEvents_) {
        if (settledHandler_) PostSettledHandler();
        return;
    }
    if (!settledHandler_) {
        graphEvents_->WhenPictureSettled(nullptr);
        return;
    }
    // The graph calls it from the event loop, and only while it is the current graph (Stop ends
    // its wait first).
    graphEvents_->WhenPictureSettled([this] { CallSettledHandler(); });
}

void CameraSession::PostSettledHandler() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [alive = std::weak_ptr<CameraSession*>(alive_)] {
            if (const std::shared_ptr<CameraSession*> session = alive.lock())
                (*session)->CallSettledHandler();
        },
        Qt::QueuedConnection);
}

void CameraSession::CallSettledHandler() {
    // Taken first: the handler may wait again.
    std::function<void()> handler = std::move(settledHandler_);
    settledHandler_ = nullptr;
    if (handler) handler();
}

std::shared_ptr<ole::IPictureDisp> CameraSession::Snap(std::int16_t& error, Freeze freeze) {
    if (!mediaControl_) {
        error = kNoGraph;
        return nullptr;
    }
    const bool paused = freeze == Freeze::Graph;
    // Freeze the graph so the frame we copy is the one on screen. A graph that fails to pause,
    // or hangs on the way, is an expected failure; anything else the graph throws is raised.
    if (paused) {
        mediaControl_->Pause();
        if (!WaitForState(State_Paused, kPollPauseRunMs)) {
            error = kPauseFailed;
            return nullptr;
        }
    }
    error = kStarted;

    std::shared_ptr<IBasicVideo2> basicVideo = basicVideo_;
    if (!basicVideo) throw ComError(E_POINTER, kSource, "Object variable not set");
    const std::int32_t width = basicVideo->VideoWidth();
    const std::int32_t height = basicVideo->VideoHeight();
    // Room for 4 bytes per pixel plus the header and a small colour table.
    const std::int32_t elements =
        toolkit::Add32(toolkit::Mul32(width, height, kSource), 40, kSource);
    const std::int32_t bytes = toolkit::Mul32(4, elements, kSource);
    if (elements < 1)
        throw toolkit::PlatformError(toolkit::kSubscriptOutOfRange, kSource,
                                     "Subscript out of range");
    // The frame buffer is a section of pixel memory: the picture's DIB section is made on it in
    // place, so the renderer's conversion writes the frame's pixels once and nothing copies them.
    gdi::OwnedSection section(gdi::CreatePixelSection(static_cast<std::size_t>(bytes)));
    if (!section) throw std::bad_alloc();
    std::span<std::int32_t> frameBuffer(
        static_cast<std::int32_t*>(gdi::SectionMemory(section.get())),
        static_cast<std::size_t>(elements));
    std::int32_t size = bytes;
    try {
        basicVideo->GetCurrentImage(size, frameBuffer.data());
    } catch (const ComError& failure) {
        // A camera that has not delivered its first frame yet (a snapshot right after the
        // start) has nothing to copy: that is no picture, not a reason to leave the camera
        // paused or to end the program.
        kLog.Warning("no frame to snap: %s", failure.what());
        basicVideo.reset();
        if (paused) mediaControl_->Run();
        error = kNoPicture;
        return nullptr;
    }

    // The frame's pixels are in the section now; the graph runs again before the picture is
    // made on it.
    basicVideo.reset();
    if (paused) mediaControl_->Run();

    std::shared_ptr<ole::IPictureDisp> picture =
        DSDib2Pic::PackedDibToPicture(frameBuffer, section.get());
    if (!picture) error = kNoPicture;
    return picture;
}

void CameraSession::WatchGraphErrors() {
    // A graph that cannot post failures is simply not watched.
    graphEvents_ = std::dynamic_pointer_cast<IGraphEvents>(mediaControl_);
    if (!graphEvents_) return;
    // The graph calls this from the event loop, never inside a call into it, and only while
    // it is the current graph (Stop takes the handler away first).
    graphEvents_->SetErrorHandler([this](const GraphFailure& failure) { OnGraphFailure(failure); });
    noPictureWatchdog_.Watch(graphEvents_, limits_.noPicture);
}

void CameraSession::StopWatchingGraphErrors() {
    noPictureWatchdog_.Stop();
    if (graphEvents_) {
        graphEvents_->SetErrorHandler(nullptr);
        graphEvents_->WhenPictureSettled(nullptr);
    }
    graphEvents_.reset();
}

void CameraSession::OnGraphFailure(const GraphFailure& failure) {
    // The graph reports one failure per run, and the watchdog one; a graph that failed sends no
    // more pictures, and a stuck camera may still post an error: the second is an echo.
    if (failureReported_) return;
    failureReported_ = true;
    noPictureWatchdog_.Stop();
    failure_ = failure;
    if (FailureHandler handler = onFailure_) handler(failure_);
}

void CameraSession::AbandonStart(const std::shared_ptr<IMediaControl>& graph,
                                 const std::exception& failure) {
    kLog.Warning("starting the camera \"%s\" failed: %s", cameraName_.c_str(), failure.what());
    // A camera that fails while the graph changes state (it cannot be opened), or before it
    // runs (it offers nothing to show), has told the graph why.
    const auto events =
        graphEvents_ ? graphEvents_ : std::dynamic_pointer_cast<IGraphEvents>(graph);
    if (failure_.cause == FailureCause::Unknown && events)
        if (std::optional<GraphFailure> cause = events->RunFailure()) failure_ = *cause;
    if (failure_.reason.empty()) failure_.reason = OneLine(failure.what());
    if (mediaControl_ != graph) return;
    // The graph is going anyway; a failure while letting it go is only logged.
    try {
        StopWatchingGraphErrors();
    } catch (const std::exception& cleanupFailure) {
        kLog.Warning("releasing the failed graph: %s", cleanupFailure.what());
    }
    ReleaseGraph();
}

void CameraSession::ReleaseGraph() {
    if (ReleaseHandler handler = onRelease_) {
        try {
            handler();
        } catch (const std::exception& failure) {
            kLog.Warning("giving back the video window failed: %s", failure.what());
        }
    }
    graphEvents_.reset();
    basicVideo_.reset();
    captureFilter_.reset();
    mediaControl_.reset();
    // A wait for the settled picture ends with the graph.
    if (settledHandler_) PostSettledHandler();
}

}  // namespace session

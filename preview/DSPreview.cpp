// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preview/DSPreview.h"

#include <QColor>
#include <QFrame>
#include <QMetaObject>
#include <QPainter>
#include <QPalette>
#include <QPointer>

#include "platform/qt/OleColor.h"
#include "platform/qt/WindowHandles.h"
#include "platform/toolkit/CheckedMath.h"
#include "platform/toolkit/Logging.h"
#include "platform/toolkit/PlatformError.h"
#include "platform/toolkit/Toolkit.h"
#include "platform/toolkit/Twips.h"
#include "preview/GraphBuilder.h"

using namespace QuartzTypeLib;

namespace {

constexpr const char* kSource = "DSPreview";

// Video window style masks: keep WS_BORDER for a thin frame, or clear it as well. Both clear
// WS_DLGFRAME, WS_SYSMENU and WS_THICKFRAME; no bit is ever set.
constexpr std::int32_t kStyleMaskThinBorder = static_cast<std::int32_t>(0xFFB3FFFF);
constexpr std::int32_t kStyleMaskNoBorder = static_cast<std::int32_t>(0xFF33FFFF);

// GetState time-outs of the waits, in ms.
constexpr std::int32_t kPollPauseRunMs = 16;
constexpr std::int32_t kPollStopMs = 40;

// Messages from the platform may span lines; the log keeps one line per event.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

constexpr logging::Logger kLog{logging::Area::Graph, "preview"};

}  // namespace

DSPreview::DSPreview(QWidget* parent)
    : QWidget(parent),
      shpBorder(new QFrame(this)),
      noPictureWatchdog_([this](const GraphFailure& failure) { OnGraphFailure(failure); }) {
    shpBorder->setObjectName("shpBorder");
    shpBorder->setFrameStyle(QFrame::Box | QFrame::Plain);
    shpBorder->setLineWidth(1);
    shpBorder->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette framePalette = shpBorder->palette();
    framePalette.setColor(QPalette::WindowText, toolkit::ColorOf(kWindowFrameColor));
    shpBorder->setPalette(framePalette);
    // A shape is drawn on the control's surface, under any child window such as the video.
    shpBorder->lower();
    setAutoFillBackground(true);
    ApplyBackColor();
    ApplyGeometry();
}

DSPreview::~DSPreview() {
    // A destructor must not throw; a graph that fails while stopping is released all the same.
    try {
        StopCamera();
    } catch (const std::exception& failure) {
        kLog.Warning("stopping the camera failed: %s", failure.what());
    }
}

double DSPreview::AspectRatio() const {
    return aspectRatio_;
}

std::shared_ptr<IFilterInfo> DSPreview::CaptureFilter() const {
    return CaptureFilter_;
}

std::int32_t DSPreview::State() {
    return MediaControl ? MediaControl->GetState(0) : 0;
}

bool DSPreview::PauseCamera() {
    if (!MediaControl) {
        Error = kNoGraph;
        return false;
    }
    MediaControl->Pause();
    if (!WaitForState(State_Paused, kPollPauseRunMs)) {
        Error = kPauseFailed;
        return false;
    }
    return true;
}

bool DSPreview::ResumeCamera() {
    if (!MediaControl) {
        Error = kNoGraph;
        return false;
    }
    MediaControl->Run();
    if (!WaitForState(State_Running, kPollPauseRunMs)) {
        Error = kResumeFailed;
        return false;
    }
    Error = 0;
    return true;
}

bool DSPreview::StartCamera(const std::string& cameraName) {
    if (MediaControl) {
        Error = kGraphExists;
        return false;
    }
    // The local reference keeps the graph alive for the whole start, even if a handler of an
    // event raised below stops the camera.
    const std::shared_ptr<IMediaControl> graph = CreateFilgraphManager();
    MediaControl = graph;
    failure_ = {};
    graphFailureReported_ = false;
    frozenPicture_ = QPixmap();
    update();

    // From here on a failure of the platform, or of a handler of our events, fails this start
    // only: the graph is discarded and the program goes on.
    try {
        Error = toolkit::Add16(
            BuildGraph(graph, cameraName + preview::kFilterChainAfterCamera, preview::kConnections),
            1, kSource);
        if (MediaControl != graph) {
            // A ShowPinProps handler stopped (or restarted) the camera; what is there now is not
            // this start's to touch.
            kLog.Warning("the camera \"%s\" was stopped while its graph was being built",
                         cameraName.c_str());
            Error = kStartFailed;
            return false;
        }
        if (Error >= 1) {
            CaptureFilter_.reset();
            MediaControl.reset();
            return false;
        }

        BasicVideo = QueryInterface<IBasicVideo2>(MediaControl);
        const std::int32_t videoWidth = BasicVideo->VideoWidth();
        const std::int32_t videoHeight = BasicVideo->VideoHeight();
        if (videoWidth <= 0 || videoHeight <= 0)
            throw toolkit::PlatformError(toolkit::kInvalidArgument, kSource,
                                         "the camera reports a video size of " +
                                             std::to_string(videoWidth) + " x " +
                                             std::to_string(videoHeight));
        const double ratio = static_cast<double>(videoHeight) / videoWidth;

        VideoWindow = QueryInterface<IVideoWindow>(MediaControl);
        SetAspectRatio(ratio);
        shpBorder->hide();

        VideoWindow->SetFullScreenMode(0);
        VideoWindow->SetLeft(0);
        VideoWindow->SetTop(0);
        VideoWindow->SetWidth(toolkit::TwipsToPixelsX(widthTwips_, kSource));
        const std::int32_t style = VideoWindow->WindowStyle();
        VideoWindow->SetWindowStyle(
            style & (borderStyle_ == 1 ? kStyleMaskThinBorder : kStyleMaskNoBorder));
        VideoWindow->SetOwner(toolkit::HandleOf(this));
        VideoWindow->SetVisible(-1);

        WatchGraphErrors();
        // The run's own state change counts against the wait: a source may hold it up.
        const auto deadline = std::chrono::steady_clock::now() + startWaitLimit_;
        MediaControl->Run();
        WaitForFirstPicture(cameraName, deadline);
        return true;
    } catch (const std::exception& failure) {
        AbandonStart(graph, cameraName, failure);
        return false;
    }
}

void DSPreview::StopCamera() {
    if (!MediaControl) return;
    StopWatchingGraphErrors();
    // A stop that fails or takes too long still discards the graph: the camera must not stay
    // open behind a control that shows none.
    try {
        MediaControl->Stop();
        WaitForState(State_Stopped, kPollStopMs);
    } catch (const std::exception& failure) {
        kLog.Warning("stopping the graph failed: %s", failure.what());
    }
    Error = 0;
    // A start that failed early may have left no video window to give back.
    try {
        if (VideoWindow) {
            VideoWindow->SetVisible(0);
            VideoWindow->SetOwner(0);
        }
    } catch (const std::exception& failure) {
        kLog.Warning("giving back the video window failed: %s", failure.what());
    }
    ReleaseGraph();
}

std::int16_t DSPreview::BuildGraph(const std::shared_ptr<IMediaControl>& graph,
                                   const std::string& filterDescription,
                                   const std::string& connectionDescription) {
    return preview::BuildGraph(
        graph, filterDescription, connectionDescription, CaptureFilter_,
        [this](const std::shared_ptr<IPinInfo>& pin) { emit ShowPinProps(pin); });
}

void DSPreview::SetAspectRatio(double ratio) {
    aspectRatio_ = ratio;
    SetHeightTwips(static_cast<float>(widthTwips_ * ratio));
    // The video height follows the inner width, not the inner height.
    VideoWindow->SetHeight(toolkit::TwipsToPixelsY(widthTwips_ * ratio, kSource));
    emit AspectChanged(aspectRatio_);
}

bool DSPreview::WaitForState(std::int32_t state, std::int32_t pollMs) {
    const auto deadline = std::chrono::steady_clock::now() + stateWaitLimit_;
    for (;;) {
        try {
            if (MediaControl->GetState(pollMs) == state) return true;
        } catch (const toolkit::PlatformError& failure) {
            if (failure.Number() != E_FAIL) throw;
            return false;
        }
        // A camera that hangs would otherwise freeze the window for good.
        if (std::chrono::steady_clock::now() >= deadline) {
            kLog.Warning("the graph did not reach state %d within %lld ms", int(state),
                         static_cast<long long>(stateWaitLimit_.count()));
            return false;
        }
    }
}

void DSPreview::WaitForFirstPicture(const std::string& cameraName,
                                    std::chrono::steady_clock::time_point deadline) {
    // A graph that cannot tell about its pictures is taken as running.
    if (!graphEvents_) return;
    try {
        while (!graphEvents_->WaitForPicture(kPollPauseRunMs))
            if (std::chrono::steady_clock::now() >= deadline) {
                kLog.Info(
                    "the camera \"%s\" sent no picture within %lld ms of its start; waiting on",
                    cameraName.c_str(), static_cast<long long>(startWaitLimit_.count()));
                return;
            }
    } catch (const toolkit::PlatformError& failure) {
        if (failure.Number() == E_FAIL)
            if (std::optional<GraphFailure> cause = graphEvents_->RunFailure()) failure_ = *cause;
        throw;
    }
}

void DSPreview::WatchGraphErrors() {
    // A graph that cannot post failures is simply not watched.
    graphEvents_ = std::dynamic_pointer_cast<IGraphEvents>(MediaControl);
    if (!graphEvents_) return;
    // The graph calls this from the event loop, never inside a call into it, and only while
    // it is the current graph (StopCamera takes the handler away first).
    graphEvents_->SetErrorHandler([this](const GraphFailure& failure) { OnGraphFailure(failure); });
    noPictureWatchdog_.Watch(graphEvents_, noPictureLimit_);
}

void DSPreview::OnGraphFailure(const GraphFailure& failure) {
    // The graph reports one failure per run, and the watchdog one; a graph that failed sends no
    // more pictures, and a stuck camera may still post an error: the second is an echo.
    if (graphFailureReported_) return;
    graphFailureReported_ = true;
    noPictureWatchdog_.Stop();
    failure_ = failure;
    FreezeLastPicture();
    emit GraphError(kGraphFailed, QString::fromStdString(OneLine(failure.reason)));
}

void DSPreview::FreezeLastPicture() {
    // The video window is the control's only child besides the border shape.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child != shpBorder && child->isVisible()) {
            frozenPicture_ = child->grab();
            frozenAt_ = child->geometry();
            return;
        }
}

void DSPreview::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (frozenPicture_.isNull()) return;
    QPainter painter(this);
    painter.drawPixmap(frozenAt_, frozenPicture_);
}

void DSPreview::StopWatchingGraphErrors() {
    noPictureWatchdog_.Stop();
    if (graphEvents_) graphEvents_->SetErrorHandler(nullptr);
    graphEvents_.reset();
}

void DSPreview::ReleaseGraph() {
    graphEvents_.reset();
    VideoWindow.reset();
    BasicVideo.reset();
    CaptureFilter_.reset();
    MediaControl.reset();
    SetHeightTwips(designHeight_);
    shpBorder->setVisible(borderStyle_ == 1);
}

void DSPreview::AbandonStart(const std::shared_ptr<IMediaControl>& graph,
                             const std::string& cameraName, const std::exception& failure) {
    kLog.Warning("starting the camera \"%s\" failed: %s", cameraName.c_str(), failure.what());
    Error = kStartFailed;
    // A camera that fails while the graph changes state (it cannot be opened), or before it
    // runs (it offers nothing to show), has told the graph why.
    const auto events =
        graphEvents_ ? graphEvents_ : std::dynamic_pointer_cast<IGraphEvents>(graph);
    if (failure_.cause == FailureCause::Unknown && events)
        if (std::optional<GraphFailure> cause = events->RunFailure()) failure_ = *cause;
    if (failure_.reason.empty()) failure_.reason = OneLine(failure.what());
    if (MediaControl != graph) return;
    // The graph is going anyway; a failure while giving back its window is only logged.
    try {
        StopWatchingGraphErrors();
        if (VideoWindow) {
            VideoWindow->SetVisible(0);
            VideoWindow->SetOwner(0);
        }
    } catch (const std::exception& cleanupFailure) {
        kLog.Warning("releasing the failed graph: %s", cleanupFailure.what());
    }
    ReleaseGraph();
}

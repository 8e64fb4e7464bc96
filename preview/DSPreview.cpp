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
#include "session/GraphBuilder.h"

using namespace QuartzTypeLib;

namespace {

constexpr const char* kSource = "DSPreview";

// Video window style masks: keep WS_BORDER for a thin frame, or clear it as well. Both clear
// WS_DLGFRAME, WS_SYSMENU and WS_THICKFRAME; no bit is ever set.
constexpr std::int32_t kStyleMaskThinBorder = static_cast<std::int32_t>(0xFFB3FFFF);
constexpr std::int32_t kStyleMaskNoBorder = static_cast<std::int32_t>(0xFF33FFFF);

constexpr logging::Logger kLog{logging::Area::Graph, "preview"};

}  // namespace

DSPreview::DSPreview(QWidget* parent) : QWidget(parent), shpBorder(new QFrame(this)) {
    session_.SetFailureHandler([this](const GraphFailure& failure) { OnGraphFailure(failure); });
    session_.SetReleaseHandler([this] { ReleaseVideoWindow(); });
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
    return session_.CaptureFilter();
}

std::int32_t DSPreview::State() {
    return session_.State();
}

bool DSPreview::PauseCamera() {
    const std::int16_t result = session_.Pause();
    if (result == session::CameraSession::kStarted) return true;
    Error = result;
    return false;
}

bool DSPreview::ResumeCamera() {
    Error = session_.Resume();
    return Error == session::CameraSession::kStarted;
}

bool DSPreview::StartCamera(const std::string& cameraName) {
    if (session_.Running()) {
        Error = kGraphExists;
        return false;
    }
    frozenPicture_ = QPixmap();
    update();
    Error = session_.Start(
        cameraName,
        {.showPinProps = [this](const std::shared_ptr<IPinInfo>& pin) { emit ShowPinProps(pin); },
         .beforeRun = [this] { EmbedVideoWindow(); }});
    // A pin-properties handler may have started another camera meanwhile: that one stays.
    if (Error != session::CameraSession::kStarted && !session_.Running()) ShowIdle();
    return Error == session::CameraSession::kStarted;
}

void DSPreview::StopCamera() {
    if (!session_.Running()) return;
    session_.Stop();
    Error = 0;
    ShowIdle();
}

void DSPreview::EmbedVideoWindow() {
    const std::shared_ptr<IBasicVideo2>& basicVideo = session_.BasicVideo();
    const double ratio = static_cast<double>(basicVideo->VideoHeight()) / basicVideo->VideoWidth();
    VideoWindow = QueryInterface<IVideoWindow>(session_.MediaControl());
    SetAspectRatio(ratio);
    shpBorder->hide();

    VideoWindow->SetFullScreenMode(0);
    VideoWindow->SetLeft(0);
    VideoWindow->SetTop(0);
    VideoWindow->SetWidth(toolkit::TwipsToPixelsX(widthTwips_, kSource));
    const std::int32_t style = VideoWindow->WindowStyle();
    VideoWindow->SetWindowStyle(style &
                                (borderStyle_ == 1 ? kStyleMaskThinBorder : kStyleMaskNoBorder));
    VideoWindow->SetOwner(toolkit::HandleOf(this));
    VideoWindow->SetVisible(-1);
}

void DSPreview::ReleaseVideoWindow() {
    // A start that failed early may have left no video window to give back.
    const std::shared_ptr<IVideoWindow> window = std::move(VideoWindow);
    if (!window) return;
    window->SetVisible(0);
    window->SetOwner(0);
}

void DSPreview::SetAspectRatio(double ratio) {
    aspectRatio_ = ratio;
    SetHeightTwips(static_cast<float>(widthTwips_ * ratio));
    // The video height follows the inner width, not the inner height.
    VideoWindow->SetHeight(toolkit::TwipsToPixelsY(widthTwips_ * ratio, kSource));
    emit AspectChanged(aspectRatio_);
}

void DSPreview::OnGraphFailure(const GraphFailure& failure) {
    FreezeLastPicture();
    emit GraphError(kGraphFailed, QString::fromStdString(session::OneLine(failure.reason)));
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

void DSPreview::ShowIdle() {
    SetHeightTwips(designHeight_);
    shpBorder->setVisible(borderStyle_ == 1);
}

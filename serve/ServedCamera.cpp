// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/ServedCamera.h"

#include <QMetaObject>
#include <QPointer>

#include "app/Messages.h"
#include "platform/toolkit/Logging.h"

namespace serve {
namespace {

constexpr logging::Logger kLog{logging::Area::Graph, "serve"};

// A start's failure in plain words: the cause when the platform could tell it, else the code.
std::string StartProblem(const std::string& name, std::int16_t code,
                         const QuartzTypeLib::GraphFailure& failure) {
    std::string line = "the camera \"" + name + "\" did not start";
    // No camera of that name: the one served was unplugged, or is not plugged in yet.
    const std::string cause = app::messages::FailureCauseInPlainWords(
        code == 1 ? QuartzTypeLib::GraphFailure{QuartzTypeLib::FailureCause::NotConnected, ""}
                  : failure);
    if (!cause.empty()) line += ": " + cause;
    return line;
}

}  // namespace

ServedCamera::ServedCamera(std::string cameraName, std::shared_ptr<FrameHub> hub,
                           std::chrono::milliseconds idleStop)
    : cameraName_(std::move(cameraName)), hub_(std::move(hub)) {
    idleStop_.setSingleShot(true);
    idleStop_.setInterval(idleStop);
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryEvery);
    connect(&idleStop_, &QTimer::timeout, this, [this] {
        if (hub_->Watchers() == 0) StopCamera();
    });
    connect(&retry_, &QTimer::timeout, this, [this] { Reconsider(); });
    session_.SetFrameListener(hub_->Listener());
    session_.SetFailureHandler(
        [this](const QuartzTypeLib::GraphFailure& failure) { OnFailure(failure); });
    // The hub tells from a client's thread; the camera is this thread's.
    QPointer<ServedCamera> self(this);
    hub_->SetDemandChanged([self] {
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) self->Reconsider();
            },
            Qt::QueuedConnection);
    });
}

ServedCamera::~ServedCamera() {
    hub_->SetDemandChanged(nullptr);
    session_.SetFrameListener(nullptr);
    session_.SetFailureHandler(nullptr);
    StopCamera();
}

void ServedCamera::Reconsider() {
    if (hub_->Watchers() == 0) {
        if (session_.Running() && !idleStop_.isActive()) idleStop_.start();
        return;
    }
    idleStop_.stop();
    if (!session_.Running() && !retry_.isActive()) TryStart();
}

void ServedCamera::TryStart() {
    const std::int16_t code = session_.Start(cameraName_);
    if (code != session::CameraSession::kStarted) {
        const std::string problem = StartProblem(cameraName_, code, session_.Failure());
        kLog.Info("%s", problem.c_str());
        hub_->CameraFailed(problem);
        if (hub_->Watchers() > 0) retry_.start();
        return;
    }
    hub_->CameraStarted();
    // A snapshot waits for the picture to settle (at most the session's settle limit); the
    // frames meanwhile reach stream clients from the camera's own thread.
    session_.WaitForSettledPicture();
    if (session_.Running()) hub_->PictureSettled();
}

void ServedCamera::OnFailure(const QuartzTypeLib::GraphFailure& failure) {
    const std::string cause = app::messages::FailureCauseInPlainWords(failure);
    const std::string problem =
        "the camera \"" + cameraName_ + "\" failed" + (cause.empty() ? "" : ": " + cause);
    kLog.Info("%s", problem.c_str());
    session_.Stop();
    hub_->CameraFailed(problem);
    if (hub_->Watchers() > 0) retry_.start();
}

void ServedCamera::StopCamera() {
    idleStop_.stop();
    retry_.stop();
    if (!session_.Running()) return;
    session_.Stop();
    hub_->CameraStopped();
}

}  // namespace serve

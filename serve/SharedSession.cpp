// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "serve/SharedSession.h"

namespace serve {
namespace {

// The session tells no one when the window starts or stops its camera; a look this often is
// quick enough for a client and costs nothing.
constexpr int kFollowEveryMs = 200;

}  // namespace

SharedSession::SharedSession(session::CameraSession& session,
                             std::function<void(const std::string&)> log)
    : session_(session),
      log_(std::move(log)),
      hub_(std::make_shared<FrameHub>(session.CameraName())) {
    follow_.setInterval(kFollowEveryMs);
    connect(&follow_, &QTimer::timeout, this, [this] { Follow(); });
}

SharedSession::~SharedSession() {
    follow_.stop();
    if (server_) server_->Stop();
    session_.SetFrameListener(nullptr);
}

HttpServer::StartResult SharedSession::Start(ServerOptions options, std::string& problem) {
    server_ = std::make_unique<HttpServer>(hub_, std::move(options), log_);
    const HttpServer::StartResult result = server_->Start(problem);
    if (result != HttpServer::StartResult::Started) {
        server_.reset();
        return result;
    }
    session_.SetFrameListener(hub_->Listener());
    Follow();
    follow_.start();
    return result;
}

std::string SharedSession::Url() const {
    return server_ ? server_->Url() : std::string();
}

void SharedSession::Follow() {
    const bool running = session_.Running();
    if (running && !running_) {
        hub_->SetCameraName(session_.CameraName());
        hub_->CameraStarted();
        settled_ = false;
    }
    if (running && !settled_ && session_.PictureSettled()) {
        hub_->PictureSettled();
        settled_ = true;
    }
    if (!running && (running_ || hub_->Report().problem.empty()))
        hub_->CameraFailed("the window shows no camera now");
    running_ = running;
}

}  // namespace serve

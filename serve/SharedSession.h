// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The window's running camera served over HTTP: the window's own camera session, shared, so the
// window and the clients use one capture. The window starts, switches and stops its camera as
// ever; the server follows what the session runs (a client of a stopped camera waits, or is
// answered 503). The window shows that its camera is shared for as long as this lives. The
// window's thread.

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "serve/FrameHub.h"
#include "serve/HttpServer.h"
#include "session/CameraSession.h"

namespace serve {

class SharedSession : public QObject {
public:
    // `session` is the window's, and outlives this. `log` gets the server's refusals.
    SharedSession(session::CameraSession& session, std::function<void(const std::string&)> log);
    // Stops the server, then takes the frame listener off the session.
    ~SharedSession() override;

    HttpServer::StartResult Start(ServerOptions options, std::string& problem);
    std::string Url() const;

private:
    // What the session runs now, told to the hub: it is the window that starts and stops it.
    void Follow();

    session::CameraSession& session_;
    std::function<void(const std::string&)> log_;
    std::shared_ptr<FrameHub> hub_;
    std::unique_ptr<HttpServer> server_;
    QTimer follow_;
    bool running_ = false;
    bool settled_ = false;
};

}  // namespace serve

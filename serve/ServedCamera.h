// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The camera behind a server with no window: started when the first client asks for a picture,
// stopped a short while (kIdleStop) after the last one has gone, so a snapshot every few seconds
// does not start and stop the camera each time. A camera that fails (unplugged, busy) is tried
// again every kRetryEvery while clients wait, so streams resume when it returns. The thread
// that made it, which runs a Qt event loop; the hub's clients may be on any thread.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <memory>
#include <string>

#include "serve/FrameHub.h"
#include "session/CameraSession.h"

namespace serve {

// How long the camera stays on after the last client has gone.
constexpr std::chrono::milliseconds kIdleStop{5000};
// How often a failed camera is tried again while clients wait for it.
constexpr std::chrono::milliseconds kRetryEvery{1000};

class ServedCamera : public QObject {
public:
    // `idleStop`: how long the camera stays on after the last client (tests shorten it).
    ServedCamera(std::string cameraName, std::shared_ptr<FrameHub> hub,
                 std::chrono::milliseconds idleStop = kIdleStop);
    ~ServedCamera() override;

    session::CameraSession& Session() { return session_; }

private:
    // Starts or stops the camera as the hub's watchers ask; the thread of this object.
    void Reconsider();
    void TryStart();
    void OnFailure(const QuartzTypeLib::GraphFailure& failure);
    void StopCamera();

    std::string cameraName_;
    std::shared_ptr<FrameHub> hub_;
    session::CameraSession session_;
    QTimer idleStop_;
    QTimer retry_;
};

}  // namespace serve

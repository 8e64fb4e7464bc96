// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// DSPreview::Snap: the session's current frame as a picture, once it has settled.
#include <QEventLoop>
#include <QTimer>
#include <chrono>

#include "platform/toolkit/Logging.h"
#include "preview/DSPreview.h"

using namespace QuartzTypeLib;

namespace {
constexpr logging::Logger kSnapLog{logging::Area::Graph, "preview"};
}  // namespace

void DSPreview::WaitForSettledPicture() {
    if (session_.PictureSettled()) return;
    const std::chrono::milliseconds limit = session_.Limits().settleWait;
    // The event loop runs meanwhile (so the wait cursor shows and the graph's failures are
    // reported), but user input waits: nothing the user does lands in the middle of a snapshot.
    // The session ends the wait at the frame that settles the picture, when the run fails or
    // when the camera stops; the limit ends it for a camera that sends no frames.
    QEventLoop wait;
    QTimer limitReached;
    limitReached.setSingleShot(true);
    QObject::connect(&limitReached, &QTimer::timeout, &wait, [&] {
        kSnapLog.Info("the picture did not settle within %lld ms; taking the newest frame",
                      static_cast<long long>(limit.count()));
        wait.quit();
    });
    session_.WhenPictureSettled([&wait] { wait.quit(); });
    limitReached.start(limit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
    session_.WhenPictureSettled(nullptr);
}

std::shared_ptr<ole::IPictureDisp> DSPreview::Snap() {
    if (!session_.Running()) {
        Error = kNoGraph;
        return nullptr;
    }
    WaitForSettledPicture();
    // An event handler may have stopped the camera meanwhile.
    if (!session_.Running()) {
        Error = kNoGraph;
        return nullptr;
    }
    std::int16_t error = 0;
    std::shared_ptr<ole::IPictureDisp> picture = session_.Snap(error);
    Error = error;
    return picture;
}

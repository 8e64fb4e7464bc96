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
constexpr std::int32_t kPollMs = 16;
constexpr logging::Logger kSnapLog{logging::Area::Graph, "preview"};
}  // namespace

void DSPreview::WaitForSettledPicture() {
    if (session_.PictureSettled()) return;
    const std::chrono::milliseconds limit = session_.Limits().settleWait;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The event loop runs meanwhile (so the wait cursor shows and the graph's failures are
    // reported), but user input waits: nothing the user does lands in the middle of a snapshot.
    // The window's frames arrive through that same loop, so the pane asks at its pace; the
    // commands, with no window, wait on the session's frames instead.
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (!session_.Running() || session_.PictureSettled()) {
            wait.quit();
        } else if (std::chrono::steady_clock::now() >= deadline) {
            kSnapLog.Info("the picture did not settle within %lld ms; taking the newest frame",
                          static_cast<long long>(limit.count()));
            wait.quit();
        }
    });
    poll.start(kPollMs);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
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

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// DSPreview::Snap: the running graph's current frame as a picture, once it has settled.
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <new>
#include <span>

#include "platform/toolkit/CheckedMath.h"
#include "platform/toolkit/Logging.h"
#include "preview/DSDib2Pic.h"
#include "preview/DSPreview.h"

using namespace QuartzTypeLib;

namespace {
constexpr std::int32_t kPollMs = 16;
constexpr logging::Logger kSnapLog{logging::Area::Graph, "preview"};
}  // namespace

void DSPreview::WaitForSettledPicture() {
    // A graph that cannot tell is taken as settled.
    if (!graphEvents_ || graphEvents_->PictureSettled()) return;
    const auto deadline = std::chrono::steady_clock::now() + settleWaitLimit_;
    // The event loop runs meanwhile (so the wait cursor shows and the graph's failures are
    // reported), but user input waits: nothing the user does lands in the middle of a snapshot.
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        if (!graphEvents_ || graphEvents_->PictureSettled()) {
            wait.quit();
        } else if (std::chrono::steady_clock::now() >= deadline) {
            kSnapLog.Info("the picture did not settle within %lld ms; taking the newest frame",
                          static_cast<long long>(settleWaitLimit_.count()));
            wait.quit();
        }
    });
    poll.start(kPollMs);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

std::shared_ptr<ole::IPictureDisp> DSPreview::Snap() {
    if (!MediaControl) {
        Error = kNoGraph;
        return nullptr;
    }
    WaitForSettledPicture();
    // An event handler may have stopped the camera meanwhile.
    if (!MediaControl) {
        Error = kNoGraph;
        return nullptr;
    }
    // Freeze the graph so the frame we copy is the one on screen. A graph that fails to pause,
    // or hangs on the way, is an expected failure; anything else the graph throws is raised.
    MediaControl->Pause();
    if (!WaitForState(State_Paused, kPollMs)) {
        Error = kPauseFailed;
        return nullptr;
    }
    Error = 0;

    std::shared_ptr<IBasicVideo2> basicVideo = BasicVideo;
    if (!basicVideo) throw ComError(E_POINTER, "DSPreview", "Object variable not set");
    std::int32_t width = basicVideo->VideoWidth();
    std::int32_t height = basicVideo->VideoHeight();
    // Room for 4 bytes per pixel plus the header and a small colour table.
    std::int32_t elements =
        toolkit::Add32(toolkit::Mul32(width, height, "DSPreview"), 40, "DSPreview");
    std::int32_t bytes = toolkit::Mul32(4, elements, "DSPreview");
    if (elements < 1)
        throw toolkit::PlatformError(toolkit::kSubscriptOutOfRange, "DSPreview",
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
        logging::Logger(logging::Area::Graph, "preview")
            .Warning("no frame to snap: %s", failure.what());
        basicVideo.reset();
        MediaControl->Run();
        Error = kNoPicture;
        return nullptr;
    }

    // The frame's pixels are in the section now; the graph runs again before the picture is
    // made on it.
    basicVideo.reset();
    MediaControl->Run();

    std::shared_ptr<ole::IPictureDisp> picture =
        DSDib2Pic::PackedDibToPicture(frameBuffer, section.get());
    if (!picture) Error = kNoPicture;
    return picture;
}

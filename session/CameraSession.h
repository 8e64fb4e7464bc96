// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// One running camera, with no window: builds the capture graph for a camera name, runs it, waits
// (bounded) for its first frame, watches that frames keep coming, tells when its picture has
// settled, and takes a snapshot as a picture on a DIB section. Every front end stands on it: the
// preview pane shows one (DSPreview embeds the graph's video window through the start's hooks),
// and the commands drive one directly. Failures after the start come as one call of the failure
// handler per run, from the event loop. At most one graph at a time. The thread that made it
// only, which runs a Qt event loop (QCoreApplication is enough).

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "camera/FailureRules.h"
#include "camera/SettleWatch.h"
#include "camera/StartWait.h"
#include "platform/ole/Ole.h"
#include "platform/quartz/QuartzTypeLib.h"
#include "session/GraphBuilder.h"
#include "session/NoPictureWatchdog.h"

namespace session {

// How long a session waits for what, in one place; tests shorten them.
struct SessionLimits {
    // A wait for a graph state (pause, run, stop) that lasts longer counts as failed.
    std::chrono::milliseconds stateWait{10000};
    // From the graph's run: the camera's first frame or its failure. A camera that is slower
    // counts as started; a camera whose start cannot complete fails within it.
    std::chrono::milliseconds startWait = camera::kStartWait;
    // A running graph without a frame this long has failed (cause NoPicture).
    std::chrono::milliseconds noPicture{10000};
    // A snapshot right after a start or a control change waits this long at most for the
    // picture to settle; the graph's own settle watch gives up at the same limit.
    std::chrono::milliseconds settleWait = camera::SettleRule{}.limit;
};

// A platform's reason, which may span lines, as the one line a log or a terminal keeps.
std::string OneLine(std::string text);

class CameraSession {
public:
    // Result codes, the preview control's `Error` values.
    static constexpr std::int16_t kStarted = 0;
    static constexpr std::int16_t kNoGraph = 200;
    static constexpr std::int16_t kPauseFailed = 300;
    static constexpr std::int16_t kResumeFailed = 400;
    static constexpr std::int16_t kGraphExists = 500;
    static constexpr std::int16_t kNoPicture = 600;
    static constexpr std::int16_t kStartFailed = 700;
    static constexpr std::int16_t kGraphFailed = 800;

    // What a front end does at the steps of a start. Each may be empty; each may throw, which
    // fails the start (the graph is then released).
    struct StartHooks {
        // While the capture pin is connected: a chance to choose its format.
        CapturePinHandler showPinProps;
        // The graph is built and its video size known, before it runs: a pane embeds the video
        // window here.
        std::function<void()> beforeRun;
    };

    // The graph failed after its start (unplugged, stuck, no picture for the limit, any error
    // it posts): called once per run from the event loop, never inside a call into the session.
    // It may stop the session.
    using FailureHandler = std::function<void(const QuartzTypeLib::GraphFailure& failure)>;
    // Called just before the graph is released (a stop, or a start that failed after the
    // build): a pane gives back the video window here. Must not throw.
    using ReleaseHandler = std::function<void()>;

    CameraSession();
    ~CameraSession();  // stops the camera
    CameraSession(const CameraSession&) = delete;
    CameraSession& operator=(const CameraSession&) = delete;

    void SetFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }
    void SetReleaseHandler(ReleaseHandler handler) { onRelease_ = std::move(handler); }
    SessionLimits& Limits() { return limits_; }

    // Builds and runs the graph of the named camera, then waits (at most the start wait) for its
    // first frame or its failure. kStarted when it runs; kGraphExists; 1..4 / 101..103 when a
    // filter or pin was not found (1: no camera of that name); kStartFailed when the camera or
    // the platform failed (Failure() says why; the failure is logged and the graph released).
    std::int16_t Start(const std::string& cameraName, const StartHooks& hooks = {});
    // Stops and releases the graph; nothing when there is none. A graph that fails to stop is
    // released all the same.
    void Stop();

    bool Running() const { return mediaControl_ != nullptr; }
    const std::string& CameraName() const { return cameraName_; }
    // The graph's state (GetState with a 0 ms time-out); 0 with no graph.
    std::int32_t State();
    // Pause or run the graph again and wait (bounded) for the state: kStarted, kNoGraph,
    // kPauseFailed or kResumeFailed.
    std::int16_t Pause();
    std::int16_t Resume();

    // Whether a snapshot taken now looks like the pictures after it (see IGraphEvents).
    bool PictureSettled();
    // Blocks until the picture has settled, the graph gave up waiting for that (its settle
    // limit, counted from the start or the control change), or the session's settle limit
    // passed: woken by the graph's frames, never by polling.
    void WaitForSettledPicture();
    // The same wait for a front end whose event loop must go on (a window): `handler` is called
    // once, from the event loop and never inside a call into the session, when the picture has
    // settled (soon after this call when it has now), the run failed, or the graph went. A later
    // call replaces it; an empty handler ends the wait. No limit: the caller keeps its own.
    void WhenPictureSettled(std::function<void()> handler);
    // How a snapshot holds its frame: the graph paused while the frame is converted, so the
    // picture is the one a window shows; or the newest frame as the graph holds it (by
    // reference, so the camera may go on), where no window shows the picture.
    enum class Freeze { Graph, None };
    // The newest frame as a picture, taken at once (no settle wait). Null with `error` set to
    // kNoGraph, kPauseFailed or kNoPicture.
    std::shared_ptr<ole::IPictureDisp> Snap(std::int16_t& error, Freeze freeze = Freeze::Graph);

    // Why the last start failed with kStartFailed, or the run failed.
    const QuartzTypeLib::GraphFailure& Failure() const { return failure_; }

    // The graph's interfaces while it runs (null otherwise).
    const std::shared_ptr<QuartzTypeLib::IMediaControl>& MediaControl() const {
        return mediaControl_;
    }
    const std::shared_ptr<QuartzTypeLib::IFilterInfo>& CaptureFilter() const {
        return captureFilter_;
    }
    const std::shared_ptr<QuartzTypeLib::IBasicVideo2>& BasicVideo() const { return basicVideo_; }

    // Runs the no-picture check now, as its timer does: true when it reported the failure.
    bool CheckForPictures() { return noPictureWatchdog_.Check(); }

private:
    // Polls GetState(pollMs) until the graph reports `state`: false on E_FAIL or after the
    // state wait limit; other failures are thrown.
    bool WaitForState(std::int32_t state, std::int32_t pollMs);
    void WaitForFirstPicture(std::chrono::steady_clock::time_point deadline);
    void WatchGraphErrors();
    void StopWatchingGraphErrors();
    void OnGraphFailure(const QuartzTypeLib::GraphFailure& failure);
    void AbandonStart(const std::shared_ptr<QuartzTypeLib::IMediaControl>& graph,
                      const std::exception& failure);
    void ReleaseGraph();
    // Posts the settled handler's call to the event loop; nothing if the session is gone or the
    // wait ended by then.
    void PostSettledHandler();
    void CallSettledHandler();

    SessionLimits limits_;
    FailureHandler onFailure_;
    ReleaseHandler onRelease_;
    std::string cameraName_;
    std::shared_ptr<QuartzTypeLib::IMediaControl> mediaControl_;
    std::shared_ptr<QuartzTypeLib::IFilterInfo> captureFilter_;
    std::shared_ptr<QuartzTypeLib::IBasicVideo2> basicVideo_;
    std::shared_ptr<QuartzTypeLib::IGraphEvents> graphEvents_;
    NoPictureWatchdog noPictureWatchdog_;
    QuartzTypeLib::GraphFailure failure_;
    // The current run's failure was reported: what follows is its echo.
    bool failureReported_ = false;
    std::function<void()> settledHandler_;
    // Calls posted to the event loop hold it weakly: they find no session once it is gone.
    std::shared_ptr<CameraSession*> alive_ = std::make_shared<CameraSession*>(this);
};

}  // namespace session

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The one boundary between a graph's streaming threads and the GUI thread. Streaming threads put
// the newest frame and the first failure of the run here, under one lock, and request at most one
// queued wake-up; the GUI thread drains it: the newest frame goes to the frame receiver (frames it
// had no time for are dropped, never queued), and a failure that no call has raised yet goes to
// the error handler, once per run. The GStreamer graph and the in-memory test graph both use it,
// so the contract of IGraphEvents lives here only.
//
// Threads: members marked "GUI thread" are called on the thread that drains; the others on any.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/quartz/QuartzTypeLib.h"

namespace QuartzTypeLib {

template <class Frame>
class RunMailbox : public std::enable_shared_from_this<RunMailbox<Frame>> {
public:
    using Clock = std::chrono::steady_clock;
    // Runs a call later on the GUI thread without waiting for it.
    using Poster = std::function<void(std::function<void()>)>;

    explicit RunMailbox(Poster post) : post_(std::move(post)) {}

    // GUI thread: where drained frames and failures go. Either may be empty.
    void SetFrameReceiver(std::function<void(const Frame&)> receiver) {
        receiver_ = std::move(receiver);
    }
    void SetErrorHandler(IGraphEvents::ErrorHandler handler) { handler_ = std::move(handler); }

    // GUI thread: a run begins (Run of a stopped graph): no picture and no failure yet.
    void BeginRun() {
        std::lock_guard lock(mutex_);
        inRun_ = true;
        hasPicture_ = false;
        failure_.reset();
        failureRaised_ = false;
        lastProgress_ = Clock::now();
    }
    // GUI thread: the run ends (Stop). What the streaming threads still report is moot.
    void EndRun() {
        std::lock_guard lock(mutex_);
        inRun_ = false;
        failure_.reset();
    }
    // GUI thread: the graph runs again after a pause; the no-picture clock starts afresh.
    void Resumed() {
        std::lock_guard lock(mutex_);
        lastProgress_ = Clock::now();
    }
    // GUI thread: a call has raised the run's failure to its caller; the handler stays quiet.
    void FailureRaised() {
        std::lock_guard lock(mutex_);
        failureRaised_ = true;
    }

    // GUI thread: a call found, before any run, that the graph cannot run (its camera offers
    // nothing to show), and raises that to its caller; RunFailure tells why until a run begins.
    void FailedBeforeRun(GraphFailure failure) {
        std::lock_guard lock(mutex_);
        if (inRun_ || failure_) return;
        failure_ = std::move(failure);
        failureRaised_ = true;
    }

    std::optional<GraphFailure> RunFailure() const {
        std::lock_guard lock(mutex_);
        return failure_;
    }

    // True once the run has had a frame; false after `timeout` without one. Throws
    // ComError(E_FAIL) once the run has failed.
    bool WaitForPicture(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, timeout, [this] { return hasPicture_ || failure_.has_value(); });
        if (failure_) {
            failureRaised_ = true;
            throw ComError(E_FAIL, "RunMailbox", "the graph failed: " + failure_->reason);
        }
        return hasPicture_;
    }

    // Waits at most `timeout` until `holds()` is true, asking again at every frame and
    // failure: true once it holds. `holds` runs under the mailbox's lock, so it must not call
    // into the mailbox.
    template <class Condition>
    bool WaitForFrameWhere(Condition holds, std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return failure_.has_value() || holds(); }) &&
               !failure_.has_value();
    }

    // GUI thread: `handler` runs once on the GUI thread, from the event loop, as soon as
    // `holds()` is true at a frame (or now) or the run has failed: a wait that needs no thread
    // of its own. `holds` runs under the mailbox's lock, on the thread that brings the frame, so
    // it must not call into the mailbox. A later call replaces the watch; an empty handler ends
    // it.
    void WhenFrameWhere(std::function<bool()> holds, std::function<void()> handler) {
        std::unique_lock lock(mutex_);
        watchHolds_ = handler ? std::move(holds) : nullptr;
        watchHandler_ = std::move(handler);
        watchMet_ = false;
        if (WatchJustMet()) RequestWakeUp(lock);
    }

    // How long the run has gone without a frame (counted from its start or its last resume).
    Clock::duration SinceProgress() const {
        std::lock_guard lock(mutex_);
        return Clock::now() - lastProgress_;
    }

    // The newest frame (a default Frame before the first one).
    Frame Newest() const {
        std::lock_guard lock(mutex_);
        return newest_;
    }
    void ClearFrame() {
        Frame dropped;
        std::lock_guard lock(mutex_);
        std::swap(dropped, newest_);  // released after the lock
        frameFresh_ = false;
    }

    // A streaming thread's new frame, for the frame receiver.
    void PutFrame(Frame frame) {
        std::unique_lock lock(mutex_);
        StoreNewest(frame, true);
        WatchJustMet();
        RequestWakeUp(lock);
    }

    // A streaming thread's new frame that the receiver has no use for (no window shows it): it
    // becomes the newest frame, for Newest and the waits, without waking the GUI thread, so an
    // unseen preview costs the GUI thread nothing per frame.
    void KeepFrame(Frame frame) {
        std::unique_lock lock(mutex_);
        StoreNewest(frame, false);
        if (WatchJustMet()) RequestWakeUp(lock);
    }

    // A failure seen by a streaming thread. Only the first of a run counts.
    void PutFailure(GraphFailure failure) {
        std::unique_lock lock(mutex_);
        if (!inRun_ || failure_) return;
        failure_ = std::move(failure);
        changed_.notify_all();
        WatchJustMet();
        RequestWakeUp(lock);
    }

private:
    // With the lock held: whether the watch's condition was met just now, which the next drain
    // reports.
    bool WatchJustMet() {
        if (!watchHandler_ || watchMet_) return false;
        watchMet_ = failure_.has_value() || (watchHolds_ && watchHolds_());
        return watchMet_;
    }

    // With the lock held. The replaced frame goes back in `frame`, to be released after the lock.
    void StoreNewest(Frame& frame, bool forReceiver) {
        std::swap(newest_, frame);
        frameFresh_ = forReceiver;
        hasPicture_ = true;
        lastProgress_ = Clock::now();
        changed_.notify_all();
    }

    void RequestWakeUp(std::unique_lock<std::mutex>& lock) {
        if (wakeUpPosted_) return;
        wakeUpPosted_ = true;
        lock.unlock();
        post_([weak = this->weak_from_this()] {
            if (auto mailbox = weak.lock()) mailbox->Drain();
        });
    }

    // GUI thread, from the event loop.
    void Drain() {
        Frame frame;
        bool deliverFrame = false;
        std::optional<GraphFailure> failure;
        std::function<void()> watchHandler;
        IGraphEvents::ErrorHandler errorHandler;
        {
            std::lock_guard lock(mutex_);
            wakeUpPosted_ = false;
            if (frameFresh_) {
                frame = newest_;
                frameFresh_ = false;
                deliverFrame = true;
            }
            if (failure_ && !failureRaised_) {
                failure = failure_;
                failureRaised_ = true;
                errorHandler = handler_;
            }
            if (watchMet_) {
                watchHandler = std::move(watchHandler_);
                watchHolds_ = nullptr;
                watchMet_ = false;
            }
        }
        // Each call may release the graph, and this mailbox's owner with it: what the later
        // ones need was taken above.
        if (deliverFrame && receiver_) receiver_(frame);
        if (watchHandler) watchHandler();
        if (failure && errorHandler) errorHandler(*failure);
    }

    Poster post_;
    std::function<void(const Frame&)> receiver_;  // GUI thread
    IGraphEvents::ErrorHandler handler_;          // GUI thread

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Frame newest_{};
    bool frameFresh_ = false;
    bool hasPicture_ = false;
    bool inRun_ = false;
    std::optional<GraphFailure> failure_;
    bool failureRaised_ = false;
    bool wakeUpPosted_ = false;
    std::function<bool()> watchHolds_;
    std::function<void()> watchHandler_;
    bool watchMet_ = false;
    Clock::time_point lastProgress_ = Clock::now();
};

}  // namespace QuartzTypeLib

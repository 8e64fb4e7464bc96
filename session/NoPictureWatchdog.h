// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Watches that a running graph keeps delivering pictures. Checked on a timer: a graph that is
// meant to run and has gone the limit without a frame has failed with NoPicture ("the camera
// sends no picture"); the watchdog reports it once and stops. A paused graph delivers nothing by
// design and does not count; the graph starts its clock afresh when it runs again. GUI thread
// only.

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/quartz/QuartzTypeLib.h"

namespace session {

class NoPictureWatchdog {
public:
    using FailureHandler = std::function<void(const QuartzTypeLib::GraphFailure& failure)>;

    // `onFailure` runs from the event loop (or from Check) and may release the graph.
    explicit NoPictureWatchdog(FailureHandler onFailure);

    // Starts watching `graph`, held weakly (a watchdog never keeps a graph alive), with `limit`.
    void Watch(const std::shared_ptr<QuartzTypeLib::IGraphEvents>& graph,
               std::chrono::milliseconds limit);
    void Stop();
    bool Watching() const { return timer_.isActive(); }

    // Checks the graph now, as the timer does every quarter of the limit (at most a second
    // apart): true when this check reported the failure.
    bool Check();

private:
    FailureHandler onFailure_;
    std::weak_ptr<QuartzTypeLib::IGraphEvents> graph_;
    std::chrono::milliseconds limit_{};
    QTimer timer_;
};

}  // namespace session

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "session/NoPictureWatchdog.h"

#include <algorithm>

#include "platform/toolkit/Logging.h"

using namespace QuartzTypeLib;

namespace session {

namespace {
constexpr logging::Logger kLog{logging::Area::Graph, "preview"};
}  // namespace

NoPictureWatchdog::NoPictureWatchdog(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
}

void NoPictureWatchdog::Watch(const std::shared_ptr<IGraphEvents>& graph,
                              std::chrono::milliseconds limit) {
    graph_ = graph;
    limit_ = limit;
    timer_.setInterval(std::clamp<std::chrono::milliseconds>(
        limit / 4, std::chrono::milliseconds(1), std::chrono::seconds(1)));
    timer_.start();
}

void NoPictureWatchdog::Stop() {
    timer_.stop();
    graph_.reset();
}

bool NoPictureWatchdog::Check() {
    std::shared_ptr<IGraphEvents> graph = graph_.lock();
    if (!graph) {
        Stop();
        return false;
    }
    // Paused graphs deliver nothing by design; the clock restarts when they run again. A live
    // graph whose camera sends nothing never completes its change to running: what it is meant
    // to do counts.
    if (!graph->MeantToRun() || graph->SinceProgress() < limit_) return false;
    kLog.Debug("no frame for %lld ms", static_cast<long long>(limit_.count()));
    Stop();
    graph.reset();
    // The handler may release the graph and this watchdog's owner with it: a copy is called last.
    FailureHandler handler = onFailure_;
    if (handler) handler({FailureCause::NoPicture, "the camera sends no picture"});
    return true;
}

}  // namespace session

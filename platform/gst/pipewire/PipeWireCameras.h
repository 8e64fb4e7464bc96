// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The camera nodes PipeWire offers (class "Video/Source": cameras behind libcamera, V4L2 cameras
// the session manager wraps, virtual cameras), listed through GStreamer's PipeWire device
// provider, which this class drives over a connection that PipeWireDaemonWatch keeps up: the
// list empties when PipeWire stops and fills again when it is back. Made once, by DeviceListing,
// used for the whole run.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <vector>

namespace gstplatform {

class PipeWireCameras {
public:
    // Starts following PipeWire's cameras; nullptr when GStreamer has no PipeWire device
    // provider. Waits for the first try to reach PipeWire, a bounded time. It takes the provider
    // out of every GstDeviceMonitor made afterwards (this class drives it), so it is made before
    // the first monitor: DeviceListing makes both, in that order, once. Lives for the run (its
    // threads do). `changed` runs on the GUI thread each time the list has changed.
    static std::unique_ptr<PipeWireCameras> Start(std::function<void()> changed);

    // The camera nodes present now, in the order PipeWire announced them. Any thread.
    std::vector<std::shared_ptr<GstDevice>> Cameras() const;

    // Calls `gone` once when `camera`'s node goes away or PipeWire stops, from the thread that
    // notices, until the returned watch is released. Any thread.
    std::shared_ptr<void> WatchRemoval(const std::shared_ptr<GstDevice>& camera,
                                       std::function<void()> gone);

    struct State;

private:
    explicit PipeWireCameras(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

}  // namespace gstplatform

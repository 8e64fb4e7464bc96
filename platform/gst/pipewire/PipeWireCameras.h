// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The camera nodes PipeWire offers (class "Video/Source": cameras behind libcamera, V4L2 cameras
// the session manager wraps, virtual cameras), listed through GStreamer's PipeWire device
// provider, which this class drives over a connection that PipeWireDaemonWatch keeps up: the
// list empties when PipeWire stops and fills again when it is back. Made by CameraDiscovery when
// a listing first needs PipeWire; its threads end with it.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <vector>

namespace gstplatform {

class PipeWireCameras {
public:
    // Starts following PipeWire's cameras, with a provider of its own (no other user of
    // GStreamer's PipeWire provider is touched); nullptr when GStreamer has no PipeWire device
    // provider. Waits for the first try to reach PipeWire, a bounded time. `changed` is posted to
    // the GUI thread each time the list has changed.
    static std::shared_ptr<PipeWireCameras> Start(std::function<void()> changed);
    // Stops following: the daemon watch's thread is joined and the provider, with its thread,
    // stopped.
    ~PipeWireCameras();
    PipeWireCameras(const PipeWireCameras&) = delete;
    PipeWireCameras& operator=(const PipeWireCameras&) = delete;

    // The camera nodes present now, in the order PipeWire announced them. Any thread.
    std::vector<std::shared_ptr<GstDevice>> Cameras() const;

    // Calls `gone` once when `camera`'s node goes away or PipeWire stops, from the thread that
    // notices, until the returned watch is released. Any thread.
    std::shared_ptr<void> WatchRemoval(const std::shared_ptr<GstDevice>& camera,
                                       std::function<void()> gone);

    struct State;

private:
    explicit PipeWireCameras(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace gstplatform

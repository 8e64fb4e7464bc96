// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The devices the camera list is made from, followed for the whole run: PipeWire's camera nodes
// and the V4L2 devices of one GstDeviceMonitor. The two must be made in one order: the PipeWire
// listing first, since it takes GStreamer's PipeWire provider out of every monitor made after it
// and drives that provider itself; then the monitor. This object makes both, in that order, once.
// GUI thread unless a member says otherwise.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/gst/pipewire/PipeWireCameras.h"

namespace gstplatform {

class DeviceListing {
public:
    // The run's listing, made on the first call (the first camera listing or watch) and kept
    // for the run. Without PipeWire running, making it costs the monitor's start and one failed
    // connection to PipeWire's socket.
    static DeviceListing& OfRun();

    DeviceListing(const DeviceListing&) = delete;
    DeviceListing& operator=(const DeviceListing&) = delete;

    // The devices of GStreamer's v4l2 provider present now, in the monitor's order.
    std::vector<std::shared_ptr<GstDevice>> V4l2Devices() const;
    // PipeWire's camera nodes; nullptr when GStreamer has no PipeWire device provider.
    PipeWireCameras* PipeWire() const { return pipeWire_.get(); }

    // Calls `changed` on the GUI thread, from the event loop, each time a camera is plugged in
    // or out (a PipeWire camera node appears or goes, PipeWire starts or stops), until the
    // returned watch is released.
    std::shared_ptr<void> Watch(std::function<void()> changed);

private:
    DeviceListing();
    // The monitor's own thread. Every message ends here; plugging and unplugging is told to the
    // watchers, on the GUI thread.
    static GstBusSyncReply OnMonitorMessage(GstBus*, GstMessage* message, gpointer self);
    void TellWatchers();

    std::vector<std::weak_ptr<std::function<void()>>> watchers_;
    // Made in this order, in the constructor's body: see the class comment.
    std::unique_ptr<PipeWireCameras> pipeWire_;
    GstDeviceMonitor* monitor_ = nullptr;  // held for the run
};

}  // namespace gstplatform

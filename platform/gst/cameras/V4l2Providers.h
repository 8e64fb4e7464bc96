// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// GStreamer's device providers of V4L2 cameras (its v4l2 provider; in tests the fake cameras'
// provider), used without a GstDeviceMonitor: asked for the cameras present now, which probes
// them and starts nothing, or started to follow cameras being plugged in and out. PipeWire's
// provider is not among them (PipeWireCameras drives it over a connection of its own), nor
// libcamera's, which lists the same cameras again without their device nodes. GUI thread.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <vector>

namespace gstplatform {

class V4l2Providers {
public:
    // Finds the providers' factories; loads no plugin and starts nothing.
    V4l2Providers();
    // Stops following: the providers this object started are stopped (a provider's thread ends
    // once no other user keeps it started).
    ~V4l2Providers();
    V4l2Providers(const V4l2Providers&) = delete;
    V4l2Providers& operator=(const V4l2Providers&) = delete;

    // The V4L2 capture devices present now ("Video/Source" devices with a device node), in the
    // order of their nodes. A provider that is followed answers from its list; any other probes
    // its devices (opens each node and asks it), on this thread.
    std::vector<std::shared_ptr<GstDevice>> Devices();

    // Starts the providers, which follow plugging from threads of their own, and calls `changed`
    // from those threads each time a device comes or goes, until this object ends. Once; later
    // calls do nothing. A provider that cannot start is probed at each listing instead.
    void Follow(std::function<void()> changed);
    bool Following() const { return following_; }

private:
    struct Provider;
    std::vector<Provider> providers_;
    bool following_ = false;
};

}  // namespace gstplatform

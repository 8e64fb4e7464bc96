// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Finds the cameras, as an object with an owner: the backend makes one and ends it. It starts
// nothing until asked, and then only what the question needs. A camera looked for by name is
// found among the V4L2 devices, probed where they are (no provider started, no thread), and
// PipeWire is asked only for a name no V4L2 camera has. The full list (the add dialog, the camera
// list, the watch for cameras coming and going) follows cameras from then on: GStreamer's V4L2
// providers started, PipeWire watched. Ending stops all of it and joins its threads. GUI thread.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gst/cameras/CameraDevices.h"

namespace gstplatform {

class PipeWireCameras;
class V4l2Providers;

class CameraDiscovery {
public:
    // Starts nothing.
    CameraDiscovery();
    // Ends it, as End does.
    ~CameraDiscovery();
    CameraDiscovery(const CameraDiscovery&) = delete;
    CameraDiscovery& operator=(const CameraDiscovery&) = delete;

    // Stops following cameras: the V4L2 providers it started are stopped, its PipeWire watch
    // ends and its thread is joined; watchers are told nothing more. What holds the discovery
    // still finds V4L2 cameras by probing them, and nothing is started again.
    void End();

    // Every camera that can run now, in listing order, the test camera last. Follows cameras from
    // the first call on; that call waits for PipeWire's first answer, a bounded time.
    std::vector<AvailableCamera> AvailableCameras();

    // The cameras that can run whose names `named` accepts, in listing order, found with the
    // least work: the test camera's name is the test camera's; else the V4L2 devices present are
    // asked (routes.pipeWireAsked is false then); only when none of them is accepted, PipeWire
    // too. Starts following nothing.
    std::vector<AvailableCamera> FindCameras(const std::function<bool(const std::string&)>& named);
    // The camera named `name` exactly, as FindCameras finds it; nullopt when none can run.
    std::optional<AvailableCamera> FindCamera(const std::string& name);

    // `routes` of a camera found without asking PipeWire, with PipeWire's node of the same camera
    // added when PipeWire offers one (asking it now); other routes as they are.
    CameraRoutes WithPipeWireTwin(CameraRoutes routes);

    // Calls `changed` on the GUI thread, from the event loop, each time a camera is plugged in or
    // out (a PipeWire camera node appears or goes, PipeWire starts or stops), until the returned
    // watch is released or the discovery ends. Follows cameras from then on.
    std::shared_ptr<void> Watch(std::function<void()> changed);

    // Calls `gone` once when PipeWire's camera node `node` goes away or PipeWire stops, from the
    // thread that notices, until the returned watch is released or the discovery ends.
    std::shared_ptr<void> WatchRemoval(const std::shared_ptr<GstDevice>& node,
                                       std::function<void()> gone);

    // What has been started, for tests: the V4L2 providers (following plugging), PipeWire's
    // watch.
    bool FollowsV4l2() const;
    bool AskedPipeWire() const;

private:
    struct State;
    // Posted calls hold the state weakly: one that comes after the end finds nothing.
    std::shared_ptr<State> state_;
};

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The cameras the system has now, under the names the graph and the device enumeration list:
// the V4L2 capture devices GstDeviceMonitor reports (class "Video/Source"), the camera nodes
// PipeWire offers, one entry per physical camera, then the built-in test camera. The camera
// policy decides names, order and pairs from plain records of the devices; this keeps the
// GstDevices that go with them. GUI thread.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gst/core/GstPtr.h"
#include "platform/helper/Helper.h"

namespace gstplatform {

using Helper::kTestPatternCameraName;

// The ways to reach one physical camera: its V4L2 device, its PipeWire node, or both (a V4L2
// camera that the desktop's session manager also offers through PipeWire). GstDevices are
// immutable and shared by reference; they make the source element and know the caps.
struct CameraRoutes {
    std::shared_ptr<GstDevice> v4l2;      // null for a camera only PipeWire reaches
    std::shared_ptr<GstDevice> pipeWire;  // null for a camera PipeWire does not offer
};

struct CameraDevice {
    // The listed name and place, as camera::ListCameras decides them.
    std::string name;
    std::string place;
    CameraRoutes routes;
};

// The real cameras present now (DeviceListing's devices), paired, ordered and named by
// camera::ListCameras.
std::vector<CameraDevice> ListCameraDevices();

// A camera the user can choose: a real camera, or the test camera (no routes).
struct AvailableCamera {
    std::string name;
    CameraRoutes routes;
};

// The one list of cameras that can run now, in listing order: the real cameras whose source
// elements exist (v4l2src, pipewiresrc), then kTestPatternCameraName when its elements exist.
// The add dialog lists exactly these names and the graph registers exactly these camera filters,
// so every listed name is found again when it starts.
std::vector<AvailableCamera> AvailableCameras();

// Calls `changed` on the GUI thread, from the event loop, each time a camera is plugged in or
// out (a PipeWire camera node appears or goes, PipeWire starts or stops), until the returned
// watch is released.
std::shared_ptr<void> WatchCameraDevices(std::function<void()> changed);

}  // namespace gstplatform

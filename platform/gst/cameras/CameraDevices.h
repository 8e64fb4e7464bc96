// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The cameras the system has, under the names the graph and the device enumeration list: the
// V4L2 capture devices of GStreamer's device providers, the camera nodes PipeWire offers, one
// entry per physical camera, then the built-in test camera. The camera policy decides names,
// order and pairs from plain records of the devices; this keeps the GstDevices that go with
// them. CameraDiscovery finds the devices. Any thread.

#include <gst/gst.h>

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
    // False for a camera found by its V4L2 device without asking PipeWire: whether PipeWire
    // offers it too is not known (a start asks when it needs to).
    bool pipeWireAsked = true;
};

struct CameraDevice {
    // The listed name and place, as camera::ListCameras decides them.
    std::string name;
    std::string place;
    CameraRoutes routes;
};

// The real cameras that V4L2 devices (in listing order) and PipeWire camera nodes (in the order
// PipeWire announced them) stand for, paired, ordered and named by camera::ListCameras.
std::vector<CameraDevice> NameCameraDevices(
    const std::vector<std::shared_ptr<GstDevice>>& v4l2,
    const std::vector<std::shared_ptr<GstDevice>>& pipeWire);

// A camera the user can choose: a real camera, or the test camera (no routes).
struct AvailableCamera {
    std::string name;
    CameraRoutes routes;
};

// Of `devices`, the ones that can run with the elements installed, each with the routes it can
// run on (camera::RoutesThatCanRun); then kTestPatternCameraName when `withTestCamera` and
// camera::TestCameraCanRun.
std::vector<AvailableCamera> RunnableCameras(std::vector<CameraDevice> devices,
                                             bool withTestCamera);

}  // namespace gstplatform

#pragma once
// The cameras the system has now, under the names the graph and the device enumeration list:
// the V4L2 capture devices GstDeviceMonitor reports (class "Video/Source"), the camera nodes
// PipeWire offers, one entry per physical camera, then the built-in test camera. GUI thread.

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
    // The listed name: the display name, made unique with " #2", " #3", ... (see UniqueNames).
    // A camera reached both ways is named as its V4L2 device, so that it keeps its name
    // whichever way it is reached.
    std::string name;
    // Where the camera is attached (udev's bus path, else what place its provider tells);
    // orders cameras that share a display name.
    std::string busPath;
    CameraRoutes routes;
};

// The real cameras present now: the V4L2 devices in the monitor's order, then the PipeWire
// nodes that are no V4L2 device listed already, with cameras of one display name kept together
// in bus-path order.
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

// Orders text with its runs of digits compared as numbers: "usb-0:2" before "usb-0:10", as
// people count ports.
bool NaturalLess(const std::string& a, const std::string& b);

// Given (display name, bus path) pairs in enumeration order, the listed names in listing order:
// a name that several devices report is listed as "Name", "Name #2", ... in natural bus-path
// order, at
// the place of its first device. `order` receives, for each listed name, the input index.
std::vector<std::string> UniqueNames(
    const std::vector<std::pair<std::string, std::string>>& devices,
    std::vector<std::size_t>* order = nullptr);

}  // namespace gstplatform

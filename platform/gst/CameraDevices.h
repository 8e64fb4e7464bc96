#pragma once
// The cameras the system has now, under the names the graph and the device enumeration list:
// every video capture device GstDeviceMonitor reports (class "Video/Source"), then the built-in
// test camera. GUI thread.

#include <gst/gst.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gst/GstPtr.h"

namespace gstplatform {

constexpr const char* kTestPatternCameraName = "Test Pattern Camera";

struct CameraDevice {
    // The listed name: the display name, made unique with " #2", " #3", ... (see UniqueNames).
    std::string name;
    // Where the device is attached (udev's bus path, else its sysfs path, else its node); orders
    // devices that share a display name.
    std::string busPath;
    // The GstDevice, which makes the camera's source element and knows its caps. Shared by
    // reference: a GstDevice is immutable.
    std::shared_ptr<GstDevice> device;
};

// The real video capture devices present now, in the monitor's order with devices of one
// display name kept together in bus-path order.
std::vector<CameraDevice> ListCameraDevices();

// A camera the user can choose: a real device, or the test camera (no device).
struct AvailableCamera {
    std::string name;
    std::shared_ptr<GstDevice> device;
};

// The one list of cameras that can run now, in listing order: the real devices when v4l2src can
// be made, then kTestPatternCameraName when its elements exist. The add dialog lists exactly
// these names and the graph registers exactly these camera filters, so every listed name is
// found again when it starts.
std::vector<AvailableCamera> AvailableCameras();

// Calls `changed` on the GUI thread, from the event loop, each time a camera is plugged in or
// out, until the returned watch is released.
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

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Decides which of the devices the platform lists are one physical camera, and the order and
// names of the cameras: the V4L2 devices in listing order, then the PipeWire nodes that are no
// V4L2 device listed already (a node backed by a listed V4L2 device is that camera's second
// route), cameras of one display name kept together and numbered in bus-path order (see
// UniqueNames). A camera reached both ways is named as its V4L2 device, so that it keeps its
// name whichever way it is reached. Pure, any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "camera/CaptureRoute.h"

namespace camera {

// Which physical camera a device stands for, as its provider describes it.
struct CameraIdentity {
    std::string node;     // the V4L2 device node ("/dev/video0"), empty when not known
    std::string busPath;  // where the device is attached (udev's ID_PATH), empty when not known
};

// True when both name the same node or the same bus path; nothing known is no match.
bool SameCamera(const CameraIdentity& a, const CameraIdentity& b);

// One device a provider lists.
struct DeviceRecord {
    Route route = Route::V4l2;  // the way this device reaches its camera
    std::string displayName;
    // Where the device is attached (the bus path, else whatever place its provider tells);
    // orders devices that share a display name.
    std::string place;
    CameraIdentity identity;
};

struct ListedCamera {
    std::string name;   // unique in the list
    std::string place;  // of the device it is named after
    // Indices into the records given to ListCameras; at least one is set.
    std::optional<std::size_t> v4l2;
    std::optional<std::size_t> pipeWire;
};

// The cameras that `devices` (in the providers' order) stand for, in listing order.
std::vector<ListedCamera> ListCameras(const std::vector<DeviceRecord>& devices);

}  // namespace camera

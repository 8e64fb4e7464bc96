// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What a listed GstDevice says about its camera, read into the camera policy's plain records:
// its display name, where it is attached and which physical camera it stands for. GStreamer's
// v4l2 provider and PipeWire describe the same camera with different keys: a PipeWire node
// backed by a V4L2 device carries the device's node ("api.v4l2.path") and sometimes its bus
// path. Plain functions of the device or its properties, any thread.

#include <gst/gst.h>

#include <string>

#include "camera/CameraList.h"

namespace gstplatform {

// A device of the v4l2 provider, or a camera node of the PipeWire provider.
camera::DeviceRecord V4l2Record(GstDevice* device);
camera::DeviceRecord PipeWireRecord(GstDevice* device);

// `properties` are gst_device_get_properties() of a device of the v4l2 provider, or of the
// PipeWire provider; either may be null.
camera::CameraIdentity V4l2Identity(const GstStructure* properties);
camera::CameraIdentity PipeWireIdentity(const GstStructure* properties);

// Where a device is attached, to order devices that share a display name: the bus path, else
// whatever place the provider tells (sysfs path, device node, PipeWire object path).
std::string V4l2Place(const GstStructure* properties);
std::string PipeWirePlace(const GstStructure* properties);

}  // namespace gstplatform

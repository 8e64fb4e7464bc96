#pragma once
// Which physical camera a listed device stands for, read from the device's properties. GStreamer's
// v4l2 provider and PipeWire describe the same camera with different keys: a PipeWire node backed
// by a V4L2 device carries the device's node ("api.v4l2.path") and sometimes its bus path. Plain
// functions of the properties, any thread.

#include <gst/gst.h>

#include <string>

namespace gstplatform {

struct CameraIdentity {
    std::string node;     // the V4L2 device node ("/dev/video0"), empty when not known
    std::string busPath;  // where the device is attached (udev's ID_PATH), empty when not known
};

// `properties` are gst_device_get_properties() of a device of the v4l2 provider, or of the
// PipeWire provider; either may be null.
CameraIdentity V4l2Identity(const GstStructure* properties);
CameraIdentity PipeWireIdentity(const GstStructure* properties);

// True when both name the same node or the same bus path.
bool SameCamera(const CameraIdentity& a, const CameraIdentity& b);

// Where a device is attached, to order devices that share a display name: the bus path, else
// whatever place the provider tells (sysfs path, device node, PipeWire object path).
std::string V4l2Place(const GstStructure* properties);
std::string PipeWirePlace(const GstStructure* properties);

}  // namespace gstplatform

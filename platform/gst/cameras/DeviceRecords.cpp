// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/DeviceRecords.h"

#include <initializer_list>
#include <string_view>

#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

namespace {

// Reads the properties of a listed GstDevice into a camera record: route, display name, place and
// identity. V4l2Record and PipeWireRecord fetch the properties once, keep them in a StructurePtr
// until the record is built, and pass the bare pointer to the place and identity functions. Those
// try their keys in order of preference through FirstOf. A null structure, a missing key and a
// value that is not a string all come out as an empty string, so the callers need no null checks.
std::string StringProperty(const GstStructure* properties, const char* key) {
    const gchar* value = properties ? gst_structure_get_string(properties, key) : nullptr;
    return value ? value : "";
}

std::string FirstOf(const GstStructure* properties, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string value = StringProperty(properties, key);
        // A key that is present but empty counts as missing, so the next key still gets its turn.
        if (!value.empty()) return value;
    }
    return "";
}

// PipeWire's V4L2 nodes are "v4l2:/dev/video0" as objects.
std::string V4l2NodeOfObjectPath(const std::string& objectPath) {
    static constexpr std::string_view kPrefix = "v4l2:";
    return objectPath.starts_with(kPrefix) ? objectPath.substr(kPrefix.size()) : "";
}

std::string DisplayName(GstDevice* device) {
    GCharPtr name(gst_device_get_display_name(device));
    return name ? name.get() : "";
}

}  // namespace

camera::DeviceRecord V4l2Record(GstDevice* device) {
    StructurePtr properties(gst_device_get_properties(device));
    return {camera::Route::V4l2, DisplayName(device), V4l2Place(properties.get()),
            V4l2Identity(properties.get())};
}

camera::DeviceRecord PipeWireRecord(GstDevice* device) {
    StructurePtr properties(gst_device_get_properties(device));
    return {camera::Route::PipeWire, DisplayName(device), PipeWirePlace(properties.get()),
            PipeWireIdentity(properties.get())};
}

camera::CameraIdentity V4l2Identity(const GstStructure* properties) {
    return {FirstOf(properties, {"device.path", "api.v4l2.path"}),
            StringProperty(properties, "device.bus_path")};
}

// The node comes from "api.v4l2.path", else from the object path: "v4l2:/dev/video0" gives
// "/dev/video0", and an object path without that prefix leaves the node empty. The bus path is
// looked up under both spellings of its key.
camera::CameraIdentity PipeWireIdentity(const GstStructure* properties) {
    std::string node = StringProperty(properties, "api.v4l2.path");
    if (node.empty()) node = V4l2NodeOfObjectPath(StringProperty(properties, "object.path"));
    return {node, FirstOf(properties, {"device.bus-path", "device.bus_path"})};
}

std::string V4l2Place(const GstStructure* properties) {
    return FirstOf(properties, {"device.bus_path", "sysfs.path", "api.v4l2.path", "device.path"});
}

std::string PipeWirePlace(const GstStructure* properties) {
    return FirstOf(properties, {"device.bus-path", "device.bus_path", "api.v4l2.path",
                                "api.libcamera.path", "object.path", "node.name"});
}

}  // namespace gstplatform

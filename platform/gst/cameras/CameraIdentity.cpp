/*
 * Reduces a device's property structure to strings that can be compared (node and bus path) or
 * sorted (place). Every lookup goes through StringProperty, which turns null properties and a
 * missing key into an empty string, so empty means "not known" throughout. Where a key has several
 * spellings or fallbacks, FirstOf takes the first that is not empty, so the order of its keys is
 * the order of preference.
 */
#include "platform/gst/cameras/CameraIdentity.h"

#include <initializer_list>
#include <string_view>

namespace gstplatform {

namespace {

std::string StringProperty(const GstStructure* properties, const char* key) {
    const gchar* value = properties ? gst_structure_get_string(properties, key) : nullptr;
    return value ? value : "";
}

std::string FirstOf(const GstStructure* properties, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        std::string value = StringProperty(properties, key);
        if (!value.empty()) return value;
    }
    return "";
}

// PipeWire's V4L2 nodes are "v4l2:/dev/video0" as objects.
std::string V4l2NodeOfObjectPath(const std::string& objectPath) {
    static constexpr std::string_view kPrefix = "v4l2:";
    return objectPath.starts_with(kPrefix) ? objectPath.substr(kPrefix.size()) : "";
}

}  // namespace

CameraIdentity V4l2Identity(const GstStructure* properties) {
    return {FirstOf(properties, {"device.path", "api.v4l2.path"}),
            StringProperty(properties, "device.bus_path")};
}

// The node comes from its own key, else from the object path: "v4l2:/dev/video0" gives
// "/dev/video0", while a path without that prefix leaves it empty.
CameraIdentity PipeWireIdentity(const GstStructure* properties) {
    std::string node = StringProperty(properties, "api.v4l2.path");
    if (node.empty()) node = V4l2NodeOfObjectPath(StringProperty(properties, "object.path"));
    return {node, FirstOf(properties, {"device.bus-path", "device.bus_path"})};
}

// One match is enough. The empty checks keep two devices with unknown values from counting as the
// same camera.
bool SameCamera(const CameraIdentity& a, const CameraIdentity& b) {
    return (!a.node.empty() && a.node == b.node) || (!a.busPath.empty() && a.busPath == b.busPath);
}

std::string V4l2Place(const GstStructure* properties) {
    return FirstOf(properties, {"device.bus_path", "sysfs.path", "api.v4l2.path", "device.path"});
}

std::string PipeWirePlace(const GstStructure* properties) {
    return FirstOf(properties, {"device.bus-path", "device.bus_path", "api.v4l2.path",
                                "api.libcamera.path", "object.path", "node.name"});
}

}  // namespace gstplatform

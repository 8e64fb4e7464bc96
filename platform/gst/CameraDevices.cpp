#include "platform/gst/CameraDevices.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>

#include "platform/gst/GstInit.h"
#include "platform/gst/GstLog.h"
#include "platform/gst/GuiThread.h"

namespace gstplatform {

namespace {

std::string StringProperty(const GstStructure* properties, const char* key) {
    const gchar* value = properties ? gst_structure_get_string(properties, key) : nullptr;
    return value ? value : "";
}

std::string BusPathOf(GstDevice* device) {
    StructurePtr properties(gst_device_get_properties(device));
    for (const char* key : {"device.bus_path", "sysfs.path", "api.v4l2.path", "device.path"}) {
        std::string value = StringProperty(properties.get(), key);
        if (!value.empty()) return value;
    }
    return "";
}

// Devices the v4l2 provider reports carry the node in "device-path"; providers that wrap the
// same node again (PipeWire, libcamera) would list a camera twice and need their own sources.
bool IsV4l2Device(GstDevice* device) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(device), "device-path") != nullptr;
}

struct DeviceList {
    void operator()(GList* list) const { g_list_free_full(list, gst_object_unref); }
};

// GUI thread only: registered and called there.
std::vector<std::weak_ptr<std::function<void()>>>& DeviceWatchers() {
    static std::vector<std::weak_ptr<std::function<void()>>> watchers;
    return watchers;
}

void TellDeviceWatchers() {
    auto& watchers = DeviceWatchers();
    std::erase_if(watchers, [](const auto& watcher) { return watcher.expired(); });
    // A watcher may start a camera, which lists devices and may add or drop watchers: call copies.
    std::vector<std::shared_ptr<std::function<void()>>> alive;
    for (const auto& watcher : watchers)
        if (auto locked = watcher.lock()) alive.push_back(std::move(locked));
    for (const auto& watcher : alive) (*watcher)();
}

// The monitor's own thread. Every message ends here; plugging and unplugging is told to the GUI.
GstBusSyncReply OnMonitorMessage(GstBus*, GstMessage* message, gpointer) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED)
        PostToGuiThread(&TellDeviceWatchers);
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// One monitor for the whole run, started once: it follows cameras being plugged in and out, so
// listing the devices (each filter position of every graph build asks) costs no probing. Where it
// cannot start (no udev), each listing probes the devices instead.
GstDeviceMonitor* CameraMonitor() {
    static GstDeviceMonitor* monitor = [] {
        EnsureGstInitialized();
        GstDeviceMonitor* made = gst_device_monitor_new();
        gst_device_monitor_add_filter(made, "Video/Source", nullptr);
        // A PipeWire provider would hide the v4l2 one; the camera sources are v4l2src.
        gst_device_monitor_set_show_all_devices(made, TRUE);
        // The list itself is asked for when needed; plugging and unplugging only wakes watchers.
        BusPtr bus(gst_device_monitor_get_bus(made));
        gst_bus_set_sync_handler(bus.get(), OnMonitorMessage, nullptr, nullptr);
        if (!gst_device_monitor_start(made))
            Log("the device monitor did not start; cameras are probed each time");
        return made;
    }();
    return monitor;
}

}  // namespace

bool NaturalLess(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = std::isdigit(static_cast<unsigned char>(a[i]));
        const bool digitB = std::isdigit(static_cast<unsigned char>(b[j]));
        if (digitA && digitB) {
            // Compare the whole numbers: leading zeros aside, the longer run is the larger.
            std::size_t endA = i, endB = j;
            while (endA < a.size() && std::isdigit(static_cast<unsigned char>(a[endA]))) ++endA;
            while (endB < b.size() && std::isdigit(static_cast<unsigned char>(b[endB]))) ++endB;
            std::size_t startA = i, startB = j;
            while (startA + 1 < endA && a[startA] == '0') ++startA;
            while (startB + 1 < endB && b[startB] == '0') ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB;
            int order = a.compare(startA, endA - startA, b, startB, endB - startB);
            if (order != 0) return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

std::vector<std::string> UniqueNames(
    const std::vector<std::pair<std::string, std::string>>& devices,
    std::vector<std::size_t>* order) {
    // Group by display name at the place of the group's first device; bus-path order inside.
    std::vector<std::size_t> indices(devices.size());
    std::iota(indices.begin(), indices.end(), 0);
    std::map<std::string, std::size_t> firstSeen;
    for (std::size_t i = 0; i < devices.size(); ++i) firstSeen.emplace(devices[i].first, i);
    std::stable_sort(indices.begin(), indices.end(), [&](std::size_t a, std::size_t b) {
        std::size_t groupA = firstSeen[devices[a].first], groupB = firstSeen[devices[b].first];
        if (groupA != groupB) return groupA < groupB;
        return NaturalLess(devices[a].second, devices[b].second);
    });
    std::vector<std::string> names;
    std::map<std::string, int> seen;
    for (std::size_t i : indices) {
        int count = ++seen[devices[i].first];
        names.push_back(count == 1 ? devices[i].first
                                   : devices[i].first + " #" + std::to_string(count));
    }
    if (order) *order = indices;
    return names;
}

std::vector<CameraDevice> ListCameraDevices() {
    std::unique_ptr<GList, DeviceList> list(gst_device_monitor_get_devices(CameraMonitor()));

    std::vector<std::shared_ptr<GstDevice>> devices;
    std::vector<std::pair<std::string, std::string>> keys;
    for (GList* item = list.get(); item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        if (!IsV4l2Device(device)) continue;
        GCharPtr displayName(gst_device_get_display_name(device));
        devices.emplace_back(GST_DEVICE(gst_object_ref(device)), ObjectUnref());
        keys.emplace_back(displayName ? displayName.get() : "", BusPathOf(device));
    }
    std::vector<std::size_t> order;
    std::vector<std::string> names = UniqueNames(keys, &order);
    std::vector<CameraDevice> cameras;
    for (std::size_t i = 0; i < order.size(); ++i)
        cameras.push_back({names[i], keys[order[i]].second, devices[order[i]]});
    return cameras;
}

std::shared_ptr<void> WatchCameraDevices(std::function<void()> changed) {
    CameraMonitor();  // started, so that it follows the devices from now on
    auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
    DeviceWatchers().push_back(watcher);
    return watcher;
}

std::vector<AvailableCamera> AvailableCameras() {
    std::vector<AvailableCamera> cameras;
    if (HasElement("v4l2src") && HasElement("capsfilter"))
        for (CameraDevice& device : ListCameraDevices())
            cameras.push_back({std::move(device.name), std::move(device.device)});
    if (HasElement("videotestsrc") && HasElement("capsfilter") && HasElement("videobalance"))
        cameras.push_back({kTestPatternCameraName, nullptr});
    return cameras;
}

}  // namespace gstplatform

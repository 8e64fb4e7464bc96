#include "platform/gst/cameras/CameraDevices.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <numeric>

#include "platform/gst/cameras/CameraIdentity.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GuiThread.h"
#include "platform/gst/pipewire/PipeWireCameras.h"

namespace gstplatform {

namespace {

// Devices the v4l2 provider reports carry the node in "device-path". Other providers the monitor
// may hold (libcamera's) wrap the same cameras again and are left out; PipeWire's nodes come
// from PipeWireCameras and are paired with these.
bool IsV4l2Device(GstDevice* device) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(device), "device-path") != nullptr;
}

std::string DisplayName(GstDevice* device) {
    GCharPtr name(gst_device_get_display_name(device));
    return name ? name.get() : "";
}

std::shared_ptr<GstDevice> SharedDevice(GstDevice* device) {
    return {GST_DEVICE(gst_object_ref(device)), ObjectUnref()};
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
        // First: it takes the PipeWire provider out of the monitor, and follows PipeWire itself.
        PipeWireCameras::Instance(&TellDeviceWatchers);
        GstDeviceMonitor* made = gst_device_monitor_new();
        gst_device_monitor_add_filter(made, "Video/Source", nullptr);
        // A provider that wraps V4L2 devices again (libcamera's) would hide the v4l2 one.
        gst_device_monitor_set_show_all_devices(made, TRUE);
        // The list itself is asked for when needed; plugging and unplugging only wakes watchers.
        BusPtr bus(gst_device_monitor_get_bus(made));
        gst_bus_set_sync_handler(bus.get(), OnMonitorMessage, nullptr, nullptr);
        if (!gst_device_monitor_start(made))
            kCameraLog.Warning("the device monitor did not start; cameras are probed each time");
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

    struct Entry {
        std::string displayName, place;
        CameraIdentity identity;
        CameraRoutes routes;
    };
    std::vector<Entry> entries;
    for (GList* item = list.get(); item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        if (!IsV4l2Device(device)) continue;
        StructurePtr properties(gst_device_get_properties(device));
        entries.push_back({DisplayName(device),
                           V4l2Place(properties.get()),
                           V4l2Identity(properties.get()),
                           {SharedDevice(device), nullptr}});
    }
    // A node backed by a listed V4L2 device is that camera's other route, not a camera of its own.
    if (PipeWireCameras* pipeWire = PipeWireCameras::Instance())
        for (std::shared_ptr<GstDevice>& node : pipeWire->Cameras()) {
            StructurePtr properties(gst_device_get_properties(node.get()));
            const CameraIdentity identity = PipeWireIdentity(properties.get());
            auto twin = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
                return entry.routes.v4l2 && !entry.routes.pipeWire &&
                       SameCamera(entry.identity, identity);
            });
            if (twin != entries.end())
                twin->routes.pipeWire = std::move(node);
            else
                entries.push_back({DisplayName(node.get()),
                                   PipeWirePlace(properties.get()),
                                   identity,
                                   {nullptr, std::move(node)}});
        }

    std::vector<std::pair<std::string, std::string>> keys;
    for (const Entry& entry : entries) keys.emplace_back(entry.displayName, entry.place);
    std::vector<std::size_t> order;
    std::vector<std::string> names = UniqueNames(keys, &order);
    std::vector<CameraDevice> cameras;
    for (std::size_t i = 0; i < order.size(); ++i)
        cameras.push_back({names[i], keys[order[i]].second, entries[order[i]].routes});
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
    if (HasElement("capsfilter")) {
        const bool v4l2 = HasElement("v4l2src"), pipeWire = HasElement("pipewiresrc");
        for (CameraDevice& device : ListCameraDevices()) {
            if (!v4l2) device.routes.v4l2.reset();
            if (!pipeWire) device.routes.pipeWire.reset();
            if (device.routes.v4l2 || device.routes.pipeWire)
                cameras.push_back({std::move(device.name), std::move(device.routes)});
        }
    }
    if (HasElement("videotestsrc") && HasElement("capsfilter") && HasElement("videobalance"))
        cameras.push_back({kTestPatternCameraName, {}});
    return cameras;
}

}  // namespace gstplatform

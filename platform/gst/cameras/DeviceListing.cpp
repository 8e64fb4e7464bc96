// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/DeviceListing.h"

#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"
#include "platform/gst/core/GuiThread.h"

namespace gstplatform {

namespace {

// Devices the v4l2 provider reports carry the node in "device-path". Other providers the monitor
// may hold (libcamera's) wrap the same cameras again and are left out; PipeWire's nodes come
// from PipeWireCameras and are paired with these.
bool IsV4l2Device(GstDevice* device) {
    return g_object_class_find_property(G_OBJECT_GET_CLASS(device), "device-path") != nullptr;
}

struct DeviceList {
    void operator()(GList* list) const { g_list_free_full(list, gst_object_unref); }
};

}  // namespace

DeviceListing& DeviceListing::OfRun() {
    // Never destroyed: the PipeWire watch and the monitor have threads of their own that run
    // until the process ends.
    static DeviceListing* const listing = new DeviceListing;
    return *listing;
}

DeviceListing::DeviceListing() {
    EnsureGstInitialized();
    pipeWire_ = PipeWireCameras::Start([this] { TellWatchers(); });
    // One monitor for the whole run, started once: it follows cameras being plugged in and out,
    // so listing the devices (each filter position of every graph build asks) costs no probing.
    // Where it cannot start (no udev), each listing probes the devices instead.
    monitor_ = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor_, "Video/Source", nullptr);
    // A provider that wraps V4L2 devices again (libcamera's) would hide the v4l2 one.
    gst_device_monitor_set_show_all_devices(monitor_, TRUE);
    // The list itself is asked for when needed; plugging and unplugging only wakes watchers.
    BusPtr bus(gst_device_monitor_get_bus(monitor_));
    gst_bus_set_sync_handler(bus.get(), &DeviceListing::OnMonitorMessage, this, nullptr);
    if (!gst_device_monitor_start(monitor_))
        kCameraLog.Warning("the device monitor did not start; cameras are probed each time");
}

std::vector<std::shared_ptr<GstDevice>> DeviceListing::V4l2Devices() const {
    std::unique_ptr<GList, DeviceList> list(gst_device_monitor_get_devices(monitor_));
    std::vector<std::shared_ptr<GstDevice>> devices;
    for (GList* item = list.get(); item; item = item->next) {
        GstDevice* device = GST_DEVICE(item->data);
        if (IsV4l2Device(device))
            devices.emplace_back(GST_DEVICE(gst_object_ref(device)), ObjectUnref());
    }
    return devices;
}

GstBusSyncReply DeviceListing::OnMonitorMessage(GstBus*, GstMessage* message, gpointer self) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED)
        PostToGuiThread([listing = static_cast<DeviceListing*>(self)] { listing->TellWatchers(); });
    gst_message_unref(message);
    return GST_BUS_DROP;
}

std::shared_ptr<void> DeviceListing::Watch(std::function<void()> changed) {
    auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
    watchers_.push_back(watcher);
    return watcher;
}

void DeviceListing::TellWatchers() {
    std::erase_if(watchers_, [](const auto& watcher) { return watcher.expired(); });
    // A watcher may start a camera, which lists devices and may add or drop watchers: call copies.
    std::vector<std::shared_ptr<std::function<void()>>> alive;
    for (const auto& watcher : watchers_)
        if (auto locked = watcher.lock()) alive.push_back(std::move(locked));
    for (const auto& watcher : alive) (*watcher)();
}

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/V4l2Providers.h"

#include <algorithm>
#include <cstring>

#include "camera/NaturalOrder.h"
#include "platform/gst/core/GstInit.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/core/GstPtr.h"

namespace gstplatform {

namespace {

constexpr const char* kCameraClass = "Video/Source";
// Providers that list cameras but not as V4L2 devices: PipeWire's (PipeWireCameras drives it) and
// libcamera's (its cameras are V4L2 devices listed again, with no node; starting it starts a
// libcamera camera manager).
constexpr const char* kOtherProviders[] = {"pipewiredeviceprovider", "libcameraprovider"};

// Devices the v4l2 provider reports carry the node in "device-path".
std::string NodeOf(GstDevice* device) {
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(device), "device-path")) return "";
    gchar* node = nullptr;
    g_object_get(device, "device-path", &node, nullptr);
    GCharPtr owned(node);
    return node ? node : "";
}

void CallChanged(GstBus*, GstMessage* message, gpointer changed) {
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_DEVICE_ADDED || type == GST_MESSAGE_DEVICE_REMOVED)
        (*static_cast<std::function<void()>*>(changed))();
}

// Runs when the signal handler is gone and no emission still uses it.
void DeleteChanged(gpointer changed, GClosure*) {
    delete static_cast<std::function<void()>*>(changed);
}

}  // namespace

struct V4l2Providers::Provider {
    std::unique_ptr<GstDeviceProviderFactory, ObjectUnref> factory;
    // GStreamer's one provider of the factory, shared with any other user in the process: its
    // start is counted, and its bus tells every listener. Made at the first listing.
    std::unique_ptr<GstDeviceProvider, ObjectUnref> provider;
    gulong handler = 0;
    bool started = false;

    GstDeviceProvider* Get() {
        if (!provider) provider.reset(gst_device_provider_factory_get(factory.get()));
        return provider.get();
    }
};

V4l2Providers::V4l2Providers() {
    EnsureGstInitialized();
    // As a device monitor chooses them: every ranked provider of the class.
    GList* factories = gst_device_provider_factory_list_get_device_providers(
        static_cast<GstRank>(GST_RANK_NONE + 1));
    for (GList* item = factories; item; item = item->next) {
        auto* factory = GST_DEVICE_PROVIDER_FACTORY(item->data);
        const char* name = GST_OBJECT_NAME(factory);
        if (!gst_device_provider_factory_has_classes(factory, kCameraClass) ||
            std::any_of(std::begin(kOtherProviders), std::end(kOtherProviders),
                        [name](const char* other) { return std::strcmp(name, other) == 0; }))
            continue;
        Provider provider;
        provider.factory.reset(GST_DEVICE_PROVIDER_FACTORY(gst_object_ref(factory)));
        providers_.push_back(std::move(provider));
    }
    gst_plugin_feature_list_free(factories);
}

V4l2Providers::~V4l2Providers() {
    for (Provider& provider : providers_) {
        if (provider.handler) {
            BusPtr bus(gst_device_provider_get_bus(provider.provider.get()));
            g_signal_handler_disconnect(bus.get(), provider.handler);
            gst_bus_disable_sync_message_emission(bus.get());
        }
        if (provider.started) gst_device_provider_stop(provider.provider.get());
    }
}

std::vector<std::shared_ptr<GstDevice>> V4l2Providers::Devices() {
    struct Listed {
        std::string node;
        std::shared_ptr<GstDevice> device;
    };
    std::vector<Listed> listed;
    for (Provider& provider : providers_) {
        GstDeviceProvider* source = provider.Get();
        if (!source) continue;
        GList* devices = gst_device_provider_get_devices(source);
        for (GList* item = devices; item; item = item->next) {
            std::shared_ptr<GstDevice> device(GST_DEVICE(item->data), ObjectUnref());
            if (!gst_device_has_classes(device.get(), kCameraClass)) continue;
            std::string node = NodeOf(device.get());
            if (!node.empty()) listed.push_back({std::move(node), std::move(device)});
        }
        g_list_free(devices);  // the references went to the shared pointers
    }
    // Providers list in an order of their own, and a followed provider in another than a probed
    // one: the nodes' order is the same both ways, so a name is the same both ways.
    std::stable_sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
        return camera::NaturalLess(a.node, b.node);
    });
    std::vector<std::shared_ptr<GstDevice>> devices;
    for (Listed& device : listed) devices.push_back(std::move(device.device));
    return devices;
}

void V4l2Providers::Follow(std::function<void()> changed) {
    if (following_) return;
    following_ = true;
    for (Provider& provider : providers_) {
        GstDeviceProvider* source = provider.Get();
        if (!source) continue;
        BusPtr bus(gst_device_provider_get_bus(source));
        // The provider's bus drops every message once its sync-message listeners have seen it.
        gst_bus_enable_sync_message_emission(bus.get());
        provider.handler = g_signal_connect_data(bus.get(), "sync-message", G_CALLBACK(CallChanged),
                                                 new std::function<void()>(changed), DeleteChanged,
                                                 GConnectFlags(0));
        provider.started = gst_device_provider_start(source);
        if (!provider.started)
            kCameraLog.Warning("%s did not start; its cameras are probed each time",
                               GST_OBJECT_NAME(provider.factory.get()));
    }
}

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/CameraDevices.h"

#include "camera/CameraList.h"
#include "platform/gst/cameras/DeviceListing.h"
#include "platform/gst/cameras/DeviceRecords.h"
#include "platform/gst/core/GstInit.h"

namespace gstplatform {

std::vector<CameraDevice> ListCameraDevices() {
    DeviceListing& listing = DeviceListing::OfRun();
    // The records and their devices share indices.
    std::vector<std::shared_ptr<GstDevice>> devices = listing.V4l2Devices();
    std::vector<camera::DeviceRecord> records;
    for (const auto& device : devices) records.push_back(V4l2Record(device.get()));
    if (PipeWireCameras* pipeWire = listing.PipeWire())
        for (std::shared_ptr<GstDevice>& node : pipeWire->Cameras()) {
            records.push_back(PipeWireRecord(node.get()));
            devices.push_back(std::move(node));
        }

    std::vector<CameraDevice> cameras;
    for (camera::ListedCamera& listed : camera::ListCameras(records)) {
        CameraRoutes routes;
        if (listed.v4l2) routes.v4l2 = devices[*listed.v4l2];
        if (listed.pipeWire) routes.pipeWire = devices[*listed.pipeWire];
        cameras.push_back({std::move(listed.name), std::move(listed.place), std::move(routes)});
    }
    return cameras;
}

std::shared_ptr<void> WatchCameraDevices(std::function<void()> changed) {
    return DeviceListing::OfRun().Watch(std::move(changed));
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

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/CameraDevices.h"

#include "camera/CameraList.h"
#include "camera/CaptureRoute.h"
#include "platform/gst/cameras/DeviceRecords.h"
#include "platform/gst/core/GstInit.h"

namespace gstplatform {

// Builds one index space for both kinds of device: V4L2 devices first, then PipeWire nodes, pushed
// in step into `devices` and `records`. ListCameras answers with indices into the records, and
// those pick the GstDevices back out. Nothing may be inserted or skipped in only one of the two
// vectors, or a camera gets another camera's device.
std::vector<CameraDevice> NameCameraDevices(
    const std::vector<std::shared_ptr<GstDevice>>& v4l2,
    const std::vector<std::shared_ptr<GstDevice>>& pipeWire) {
    // The records and their devices share indices.
    std::vector<std::shared_ptr<GstDevice>> devices = v4l2;
    std::vector<camera::DeviceRecord> records;
    for (const auto& device : v4l2) records.push_back(V4l2Record(device.get()));
    // Nodes follow the V4L2 devices: with two V4L2 devices, the first node has index 2 in both
    // vectors.
    for (const auto& node : pipeWire) {
        records.push_back(PipeWireRecord(node.get()));
        devices.push_back(node);
    }

    std::vector<CameraDevice> cameras;
    for (camera::ListedCamera& listed : camera::ListCameras(records)) {
        CameraRoutes routes;
        // Tests that an index is present, not its value: index 0 is a valid device.
        if (listed.v4l2) routes.v4l2 = devices[*listed.v4l2];
        if (listed.pipeWire) routes.pipeWire = devices[*listed.pipeWire];
        cameras.push_back({std::move(listed.name), std::move(listed.place), std::move(routes)});
    }
    return cameras;
}

std::vector<AvailableCamera> RunnableCameras(std::vector<CameraDevice> devices,
                                             bool withTestCamera) {
    const camera::InstalledElements installed{HasElement("capsfilter"), HasElement("v4l2src"),
                                              HasElement("pipewiresrc"), HasElement("videotestsrc"),
                                              HasElement("videobalance")};
    std::vector<AvailableCamera> cameras;
    for (CameraDevice& device : devices) {
        const camera::RunnableRoutes runnable = camera::RoutesThatCanRun(
            bool(device.routes.v4l2), bool(device.routes.pipeWire), installed);
        // A route whose elements are missing is dropped here, so a later start cannot choose it.
        if (!runnable.v4l2) device.routes.v4l2.reset();
        if (!runnable.pipeWire) device.routes.pipeWire.reset();
        // With both routes gone the camera is left out. The place is not passed on, as the order
        // is already settled.
        if (device.routes.v4l2 || device.routes.pipeWire)
            cameras.push_back({std::move(device.name), std::move(device.routes)});
    }
    if (withTestCamera && camera::TestCameraCanRun(installed))
        cameras.push_back({kTestPatternCameraName, {}});
    return cameras;
}

}  // namespace gstplatform

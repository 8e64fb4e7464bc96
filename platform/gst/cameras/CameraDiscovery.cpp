// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/CameraDiscovery.h"

#include <algorithm>

#include "camera/CameraList.h"
#include "platform/gst/cameras/DeviceRecords.h"
#include "platform/gst/cameras/V4l2Providers.h"
#include "platform/gst/core/GuiThread.h"
#include "platform/gst/pipewire/PipeWireCameras.h"

namespace gstplatform {

struct CameraDiscovery::State : std::enable_shared_from_this<State> {
    std::unique_ptr<V4l2Providers> v4l2;  // made at the first question
    std::shared_ptr<PipeWireCameras> pipeWire;
    bool pipeWireAsked = false;
    bool ended = false;
    std::vector<std::weak_ptr<std::function<void()>>> watchers;

    // PipeWire's listing, started on the first call; null without GStreamer's PipeWire provider,
    // and after the end.
    PipeWireCameras* PipeWire() {
        if (!pipeWireAsked && !ended) {
            pipeWireAsked = true;
            pipeWire = PipeWireCameras::Start([weak = weak_from_this()] {
                if (auto state = weak.lock()) state->TellWatchers();
            });
        }
        return pipeWire.get();
    }

    V4l2Providers& V4l2() {
        if (!v4l2) v4l2 = std::make_unique<V4l2Providers>();
        return *v4l2;
    }

    void Follow() {
        if (ended || V4l2().Following()) return;
        // The providers' threads call this; watchers are told on the GUI thread.
        v4l2->Follow([weak = weak_from_this()] {
            PostToGuiThread([weak] {
                if (auto state = weak.lock()) state->TellWatchers();
            });
        });
    }

    std::vector<CameraDevice> Listing(const std::vector<std::shared_ptr<GstDevice>>& v4l2Devices) {
        PipeWireCameras* cameras = PipeWire();
        return NameCameraDevices(
            v4l2Devices, cameras ? cameras->Cameras() : std::vector<std::shared_ptr<GstDevice>>{});
    }

    void TellWatchers() {
        if (ended) return;
        std::erase_if(watchers, [](const auto& watcher) { return watcher.expired(); });
        // A watcher may start a camera, which finds devices and may add or drop watchers: call
        // copies.
        std::vector<std::shared_ptr<std::function<void()>>> alive;
        for (const auto& watcher : watchers)
            if (auto locked = watcher.lock()) alive.push_back(std::move(locked));
        for (const auto& watcher : alive) (*watcher)();
    }
};

namespace {

std::vector<CameraDevice> Named(std::vector<CameraDevice> cameras,
                                const std::function<bool(const std::string&)>& named) {
    std::erase_if(cameras, [&](const CameraDevice& camera) { return !named(camera.name); });
    return cameras;
}

}  // namespace

CameraDiscovery::CameraDiscovery() : state_(std::make_shared<State>()) {}

CameraDiscovery::~CameraDiscovery() {
    End();
}

void CameraDiscovery::End() {
    if (state_->ended) return;
    state_->ended = true;
    state_->watchers.clear();
    state_->pipeWire.reset();
    // Stops what it started; a later question makes a new set, which only probes.
    state_->v4l2.reset();
}

std::vector<AvailableCamera> CameraDiscovery::AvailableCameras() {
    state_->Follow();
    return RunnableCameras(state_->Listing(state_->V4l2().Devices()), true);
}

std::vector<AvailableCamera> CameraDiscovery::FindCameras(
    const std::function<bool(const std::string&)>& named) {
    if (named(kTestPatternCameraName)) return RunnableCameras({}, true);
    const std::vector<std::shared_ptr<GstDevice>> v4l2 = state_->V4l2().Devices();
    // Once PipeWire is being followed its cameras are known already: names come from the whole
    // list, as the add dialog shows it.
    if (!state_->pipeWireAsked) {
        std::vector<CameraDevice> found = Named(NameCameraDevices(v4l2, {}), named);
        for (CameraDevice& camera : found) camera.routes.pipeWireAsked = false;
        std::vector<AvailableCamera> cameras = RunnableCameras(std::move(found), false);
        if (!cameras.empty() || state_->ended) return cameras;
    }
    return RunnableCameras(Named(state_->Listing(v4l2), named), false);
}

std::optional<AvailableCamera> CameraDiscovery::FindCamera(const std::string& name) {
    std::vector<AvailableCamera> found =
        FindCameras([&name](const std::string& listed) { return listed == name; });
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

CameraRoutes CameraDiscovery::WithPipeWireTwin(CameraRoutes routes) {
    if (routes.pipeWireAsked || !routes.v4l2) return routes;
    routes.pipeWireAsked = true;
    PipeWireCameras* cameras = state_->PipeWire();
    if (!cameras) return routes;
    // Paired as the whole list pairs them: the node that stands for the same camera.
    std::vector<std::shared_ptr<GstDevice>> nodes = cameras->Cameras();
    std::vector<camera::DeviceRecord> records = {V4l2Record(routes.v4l2.get())};
    for (const auto& node : nodes) records.push_back(PipeWireRecord(node.get()));
    for (const camera::ListedCamera& listed : camera::ListCameras(records))
        if (listed.v4l2 && listed.pipeWire) routes.pipeWire = nodes[*listed.pipeWire - 1];
    return routes;
}

std::shared_ptr<void> CameraDiscovery::Watch(std::function<void()> changed) {
    auto watcher = std::make_shared<std::function<void()>>(std::move(changed));
    if (state_->ended) return watcher;
    state_->Follow();
    state_->PipeWire();
    state_->watchers.push_back(watcher);
    return watcher;
}

std::shared_ptr<void> CameraDiscovery::WatchRemoval(const std::shared_ptr<GstDevice>& node,
                                                    std::function<void()> gone) {
    if (!state_->pipeWire) return nullptr;
    return state_->pipeWire->WatchRemoval(node, std::move(gone));
}

bool CameraDiscovery::FollowsV4l2() const {
    return state_->v4l2 && state_->v4l2->Following();
}

bool CameraDiscovery::AskedPipeWire() const {
    return state_->pipeWireAsked;
}

}  // namespace gstplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Pairs twins (V4L2 devices first, then PipeWire nodes) and names the cameras.
#include "camera/CameraList.h"

#include <algorithm>
#include <utility>

#include "camera/CameraNames.h"

namespace camera {

// One shared key is enough, so devices with different nodes but the same bus path still match. The
// empty checks keep two devices of unknown node or path from matching each other.
bool SameCamera(const CameraIdentity& a, const CameraIdentity& b) {
    return (!a.node.empty() && a.node == b.node) || (!a.busPath.empty() && a.busPath == b.busPath);
}

std::vector<ListedCamera> ListCameras(const std::vector<DeviceRecord>& devices) {
    struct Entry {
        std::size_t named;  // the record the camera is named after
        std::optional<std::size_t> v4l2, pipeWire;
    };
    std::vector<Entry> entries;
    // All V4L2 entries exist before a PipeWire node looks for its twin, so a node listed ahead of
    // its device still finds it.
    for (std::size_t i = 0; i < devices.size(); ++i)
        if (devices[i].route == Route::V4l2) entries.push_back({i, i, std::nullopt});
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].route != Route::PipeWire) continue;
        // Each V4L2 entry takes one node: a second matching node goes to the next free V4L2 entry
        // that matches, or becomes a camera of its own. Testing entry.v4l2 first also guards the
        // dereference, since this loop adds entries without one.
        auto twin = std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) {
            return entry.v4l2 && !entry.pipeWire &&
                   SameCamera(devices[*entry.v4l2].identity, devices[i].identity);
        });
        if (twin != entries.end())
            twin->pipeWire = i;
        else
            entries.push_back({i, std::nullopt, i});
    }

    // Runs parallel to entries, so an index in order fits both.
    std::vector<std::pair<std::string, std::string>> keys;
    for (const Entry& entry : entries)
        keys.emplace_back(devices[entry.named].displayName, devices[entry.named].place);
    std::vector<std::size_t> order;
    std::vector<std::string> names = UniqueNames(keys, &order);
    std::vector<ListedCamera> cameras;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Entry& entry = entries[order[i]];
        // names is already in listing order and takes i, while entries and keys need order[i].
        cameras.push_back({std::move(names[i]), keys[order[i]].second, entry.v4l2, entry.pipeWire});
    }
    return cameras;
}

}  // namespace camera

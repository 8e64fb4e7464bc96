// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/cameras/GstDeviceEnumerator.h"

#include <strings.h>

namespace gstplatform {

namespace {

// Answers the Helper device interface for the video input category from the camera discovery.
// EnumerateCategory wraps the name of each available camera in an Item and returns them in a
// Collection, FindDevice does the same for one camera, and WatchCategory registers a callback with
// the discovery. An Item holds just a name, not a device. For another category the collection is
// empty, the item is null and no callback is registered.
class Item final : public Helper::DeviceItem {
public:
    explicit Item(std::string name) : name_(std::move(name)) {}
    std::string DeviceName() override { return name_; }

private:
    std::string name_;
};

class Collection final : public Helper::DeviceCollection {
public:
    explicit Collection(std::vector<std::shared_ptr<Helper::DeviceItem>> items)
        : items_(std::move(items)) {}
    // The caller gets its own vector, but the items in it are shared with the collection.
    std::vector<std::shared_ptr<Helper::DeviceItem>> Items() override { return items_; }

private:
    std::vector<std::shared_ptr<Helper::DeviceItem>> items_;
};

// Letter case is ignored, so the same category written in upper or lower case matches.
bool IsVideoInput(const std::string& category) {
    return strcasecmp(category.c_str(), Helper::kVideoInputDeviceCategory) == 0;
}

}  // namespace

std::shared_ptr<Helper::DeviceCollection> GstDeviceEnumerator::EnumerateCategory(
    const std::string& category) {
    std::vector<std::shared_ptr<Helper::DeviceItem>> items;
    if (IsVideoInput(category))
        for (AvailableCamera& camera : discovery_->AvailableCameras())
            items.push_back(std::make_shared<Item>(std::move(camera.name)));
    return std::make_shared<Collection>(std::move(items));
}

std::shared_ptr<Helper::DeviceItem> GstDeviceEnumerator::FindDevice(const std::string& category,
                                                                    const std::string& name) {
    if (!IsVideoInput(category)) return nullptr;
    std::optional<AvailableCamera> camera = discovery_->FindCamera(name);
    return camera ? std::make_shared<Item>(std::move(camera->name)) : nullptr;
}

// Each call adds an entry to watches_, so registering the same callback twice keeps two watches.
void GstDeviceEnumerator::WatchCategory(const std::string& category,
                                        std::function<void()> changed) {
    if (IsVideoInput(category)) watches_.push_back(discovery_->Watch(std::move(changed)));
}

}  // namespace gstplatform

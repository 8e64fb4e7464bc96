// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// An in-memory "Cameras" menu in its design state, for the camera-list logic.

#include <map>
#include <vector>

#include "app/CameraMenu.h"
#include "platform/toolkit/PlatformError.h"

namespace apptest {

// Keeps the camera items in a vector and the fixed items in a map, so that code written against
// app::CameraMenu can run without a window. An item's index is its position in the vector, and the
// camera getters and setters go through At, which checks the index first. The methods add and
// remove items at the end only and keep item 0, so the indexes run from 0 without gaps.
class MenuDouble : public app::CameraMenu {
public:
    struct Item {
        std::string caption;
        bool checked = false;
        bool enabled = true;
    };
    std::vector<Item> cameras{{app::kPlaceholderCaption, false, false}};
    std::map<app::MenuItem, Item> fixed{
        {app::MenuItem::ConfigPin, {"Configure capture properties on start", false, true}},
        {app::MenuItem::ConfigFilter, {"Configure camera properties...", false, false}},
        {app::MenuItem::Stop, {"Stop camera", false, false}},
        {app::MenuItem::AddNew, {"Add new camera...", false, true}},
        {app::MenuItem::Remove, {"Remove camera list", false, false}},
    };

    std::int16_t HighestIndex() const override {
        return static_cast<std::int16_t>(cameras.size() - 1);
    }
    void AddCameraItem(std::int16_t index) override {
        // Only the next index is accepted: with items 0 to 2 present, 3 is added, while 2 or 4
        // throws. The new item has an empty caption and is enabled, unlike the placeholder.
        if (index != HighestIndex() + 1) throw toolkit::PlatformError(360, "MenuDouble", "loaded");
        cameras.push_back({});
    }
    void RemoveCameraItem(std::int16_t index) override {
        // Item 0 is refused even when it is the last one left, so HighestIndex cannot drop below 0
        // here.
        if (index == 0 || index != HighestIndex()) Raise(index);
        cameras.pop_back();
    }
    std::string CameraCaption(std::int16_t i) const override { return At(i).caption; }
    void SetCameraCaption(std::int16_t i, const std::string& c) override { At(i).caption = c; }
    bool CameraChecked(std::int16_t i) const override { return At(i).checked; }
    void SetCameraChecked(std::int16_t i, bool c) override { At(i).checked = c; }
    bool CameraEnabled(std::int16_t i) const override { return At(i).enabled; }
    void SetCameraEnabled(std::int16_t i, bool e) override { At(i).enabled = e; }
    bool Checked(app::MenuItem item) const override { return fixed.at(item).checked; }
    void SetChecked(app::MenuItem item, bool c) override { fixed.at(item).checked = c; }
    bool Enabled(app::MenuItem item) const override { return fixed.at(item).enabled; }
    void SetEnabled(app::MenuItem item, bool e) override { fixed.at(item).enabled = e; }

private:
    [[noreturn]] static void Raise(std::int16_t index) {
        throw toolkit::PlatformError(app::kNoSuchMenuItem, "MenuDouble", std::to_string(index));
    }
    Item& At(std::int16_t i) {
        if (i < 0 || i > HighestIndex()) Raise(i);
        return cameras[static_cast<std::size_t>(i)];
    }
    // Shares the bounds check of the other At, which changes nothing itself; the result is const
    // again.
    const Item& At(std::int16_t i) const { return const_cast<MenuDouble*>(this)->At(i); }
};

}  // namespace apptest

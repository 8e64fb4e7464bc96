// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gst/controls/CameraControls.h"

#include <gst/video/colorbalance.h>
#include <linux/videodev2.h>

#include <algorithm>

#include "camera/ControlDefaults.h"
#include "camera/ControlOrder.h"
#include "camera/PowerLineFrequency.h"
#include "camera/ZoneTable.h"
#include "platform/gst/core/GstLog.h"
#include "platform/gst/graph/SettleMonitor.h"
#include "platform/toolkit/TimeZone.h"

namespace gstplatform {

namespace {

using camera::ControlSettingOrder;

// The colour controls every camera page shows first, with their V4L2 ids.
struct ColorControl {
    const char* key;
    const char* label;
    std::uint32_t v4l2Id;
};
constexpr ColorControl kColorControls[] = {
    {"brightness", "Brightness", V4L2_CID_BRIGHTNESS},
    {"contrast", "Contrast", V4L2_CID_CONTRAST},
    {"saturation", "Saturation", V4L2_CID_SATURATION},
    {"hue", "Hue", V4L2_CID_HUE},
};

// The element's channel for `key` ("brightness" matches videobalance's "BRIGHTNESS" and
// v4l2src's "Brightness"), borrowed from the element's list.
GstColorBalanceChannel* ChannelFor(GstElement* element, const std::string& key) {
    if (!element || !GST_IS_COLOR_BALANCE(element)) return nullptr;
    for (const GList* item = gst_color_balance_list_channels(GST_COLOR_BALANCE(element)); item;
         item = item->next) {
        auto* channel = GST_COLOR_BALANCE_CHANNEL(item->data);
        if (channel->label && NormaliseControlName(channel->label) == key) return channel;
    }
    return nullptr;
}

// A V4L2 camera that another program (PipeWire) opens: its device takes control values from
// any open, now, in the order a camera accepts them. A control is looked up again after each
// value, since setting an automatic mode makes the manual values behind it settable.
void SetOnDevice(const std::string& node, const std::map<std::string, int>& values) {
    V4l2Device device(node);
    if (!device.IsOpen()) return;
    for (const std::string& key : ControlSettingOrder(values))
        for (const V4l2Control& control : device.Controls({}))
            if (control.key == key) {
                device.Set(control.id, values.at(key));
                break;
            }
}

// The values of the camera's power-line frequency menu; empty when it has none.
std::vector<int> PowerLineItems(const std::string& node) {
    V4l2Device device(node);
    if (!device.IsOpen()) return {};
    for (const V4l2Control& control : device.Controls({})) {
        if (control.id != V4L2_CID_POWER_LINE_FREQUENCY) continue;
        std::vector<int> items;
        for (const auto& item : control.menu) items.push_back(item.first);
        return items;
    }
    return {};
}

// The control values a camera starts with: `remembered`, and the region's mains frequency where
// camera::StartingControlValues gives it (`node`: the camera's V4L2 device, empty without one).
std::map<std::string, int> WithRegionDefaults(const std::string& node,
                                              const std::map<std::string, int>& remembered) {
    std::map<std::string, int> values = camera::StartingControlValues(
        remembered, !node.empty(),
        [] {
            return camera::MainsFrequencyOf(
                camera::CountryOfZone(toolkit::LocalTimeZone(), toolkit::ZoneCountryTable()));
        },
        [&node] { return PowerLineItems(node); });
    if (values.size() > remembered.size())
        STILLFRAME_TRACE("%s gets the region's power-line frequency (menu item %d)", node.c_str(),
                         values.at(camera::kPowerLineFrequencyKey));
    return values;
}

}  // namespace

CameraControls::CameraControls(CaptureSource& source) : source_(source) {
    AddColorBalance();
    std::string node = source.DeviceNode();
    if (node.empty()) return;
    device_ = std::make_unique<V4l2Device>(node);
    // The colour controls the balance already shows are not listed twice.
    std::vector<std::uint32_t> skip;
    for (const auto& color : kColorControls)
        if (std::any_of(controls_.begin(), controls_.end(),
                        [&](const auto& c) { return c.key == color.key; }))
            skip.push_back(color.v4l2Id);
    AddV4l2(skip);
}

void CameraControls::AddColorBalance() {
    GstElement* element = source_.ColorBalanceElement();
    for (const ColorControl& color : kColorControls) {
        GstColorBalanceChannel* channel = ChannelFor(element, color.key);
        if (!channel) continue;
        Helper::PropertyControl control;
        control.key = color.key;
        control.label = color.label;
        control.minimum = channel->min_value;
        control.maximum = channel->max_value;
        control.defaultValue = camera::CentredDefault(channel->min_value, channel->max_value);
        control.value = gst_color_balance_get_value(GST_COLOR_BALANCE(element), channel);
        controls_.push_back(std::move(control));
    }
}

void CameraControls::AddV4l2(const std::vector<std::uint32_t>& skip) {
    if (!device_ || !device_->IsOpen()) return;
    for (const V4l2Control& v4l2 : device_->Controls(skip)) {
        Helper::PropertyControl control;
        control.key = v4l2.key;
        control.label = v4l2.label;
        control.minimum = v4l2.minimum;
        control.maximum = v4l2.maximum;
        control.step = v4l2.step;
        control.defaultValue = v4l2.defaultValue;
        control.value = v4l2.value;
        switch (v4l2.kind) {
            case V4l2Control::Kind::Integer:
                control.kind = Helper::PropertyControl::Kind::Slider;
                break;
            case V4l2Control::Kind::Boolean:
                control.kind = Helper::PropertyControl::Kind::CheckBox;
                break;
            case V4l2Control::Kind::Menu:
                control.kind = Helper::PropertyControl::Kind::Choice;
                for (const auto& [value, name] : v4l2.menu) {
                    control.choiceValues.push_back(value);
                    control.choiceNames.push_back(name);
                }
                break;
        }
        // A driver's colour control that the balance did not show comes with its V4L2 default.
        auto known = std::find_if(controls_.begin(), controls_.end(),
                                  [&](const auto& c) { return c.key == control.key; });
        if (known != controls_.end()) continue;
        v4l2Ids_[control.key] = v4l2.id;
        controls_.push_back(std::move(control));
    }
}

void CameraControls::Apply(const std::string& key, int value) {
    SettleMonitor::ControlChangedIn(source_.Bin());
    GstElement* element = source_.ColorBalanceElement();
    if (GstColorBalanceChannel* channel = ChannelFor(element, key)) {
        gst_color_balance_set_value(GST_COLOR_BALANCE(element), channel,
                                    std::clamp(value, channel->min_value, channel->max_value));
        return;
    }
    auto id = v4l2Ids_.find(key);
    if (id != v4l2Ids_.end() && device_) device_->Set(id->second, value);
}

std::map<std::string, int> CameraControls::ValuesOf(
    const std::vector<Helper::PropertyControl>& controls) {
    std::map<std::string, int> values;
    for (const auto& control : controls) values[control.key] = control.value;
    return values;
}

void ApplyRememberedControls(CaptureSource& source, const std::map<std::string, int>& remembered) {
    const std::map<std::string, int> values = WithRegionDefaults(source.DeviceNode(), remembered);
    if (values.empty()) return;
    GstElement* element = source.ColorBalanceElement();
    if (source.DeviceNode().empty()) {
        for (const auto& [key, value] : values)
            if (GstColorBalanceChannel* channel = ChannelFor(element, key))
                gst_color_balance_set_value(
                    GST_COLOR_BALANCE(element), channel,
                    std::clamp(value, channel->min_value, channel->max_value));
        return;
    }
    if (!element || !g_object_class_find_property(G_OBJECT_GET_CLASS(element), "extra-controls")) {
        SetOnDevice(source.DeviceNode(), values);
        STILLFRAME_TRACE("%s starts with %zu remembered control values",
                         source.CameraName().c_str(), values.size());
        return;
    }
    // v4l2src sets these itself each time it opens the device, by their normalised names, in
    // the structure's order.
    StructurePtr controls(gst_structure_new_empty("controls"));
    for (const std::string& key : ControlSettingOrder(values))
        if (NormaliseControlName(key) == key)  // a damaged file may hold anything
            gst_structure_set(controls.get(), key.c_str(), G_TYPE_INT, values.at(key), nullptr);
    g_object_set(element, "extra-controls", controls.get(), nullptr);
    STILLFRAME_TRACE("%s starts with %zu remembered control values", source.CameraName().c_str(),
                     values.size());
}

}  // namespace gstplatform

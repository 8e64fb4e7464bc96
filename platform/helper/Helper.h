// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The device-enumeration and property-page helper component: lists the video input devices and
// shows the property pages of a camera filter or of its capture pin. The real implementation is
// GStreamer (platform/gst), showing its pages through PropertyPageDialogs (on Qt, platform/qt);
// tests install recording doubles.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/Toolkit.h"

namespace Helper {

// The video input device category, in registry string form.
constexpr const char* kVideoInputDeviceCategory = "{860BB310-5D01-11d0-BD3B-00A0C911CE86}";

// The built-in camera that every enumeration lists after the real ones (moving colour bars).
constexpr const char* kTestPatternCameraName = "Test Pattern Camera";

class DeviceItem {
public:
    virtual ~DeviceItem() = default;
    // The device's name exactly as the graph's registered-filter collection lists it.
    virtual std::string DeviceName() = 0;
};

class DeviceCollection {
public:
    virtual ~DeviceCollection() = default;
    // The devices present now, in enumeration order.
    virtual std::vector<std::shared_ptr<DeviceItem>> Items() = 0;
};

class DeviceEnumerator {
public:
    virtual ~DeviceEnumerator() = default;
    virtual std::shared_ptr<DeviceCollection> EnumerateCategory(const std::string& category) = 0;
    // The device of the category whose name is exactly `name`, null when none is present: what a
    // start by name checks, found with the least work the backend can do (the GStreamer one asks
    // PipeWire only for a name no V4L2 camera has). By default, looked up in EnumerateCategory.
    virtual std::shared_ptr<DeviceItem> FindDevice(const std::string& category,
                                                   const std::string& name);
    // Calls `changed` on the GUI thread, from the event loop, each time a device of the category
    // comes or goes, for as long as this enumerator exists.
    virtual void WatchCategory(const std::string& category, std::function<void()> changed) = 0;
};

// What the pin's and the filter's pages have in common: shown modally, and what became of the
// choice the user confirmed.
class PropertyPages {
public:
    virtual ~PropertyPages() = default;
    // Modal; returns when the user closes the pages.
    virtual void ShowPages(toolkit::WindowHandle owner) = 0;
    // After ShowPages: the camera-settings file that the choice the user confirmed could not be
    // written to (the choice then lasts only until the camera starts again); empty when it was
    // remembered or nothing was confirmed.
    virtual std::string UnsavedSettingsFile() = 0;
};

class PinPropertyPage : public PropertyPages {
public:
    virtual void SetPin(std::shared_ptr<QuartzTypeLib::IPinInfo> pin) = 0;
};

class FilterPropertyPage : public PropertyPages {
public:
    virtual void SetFilter(std::shared_ptr<QuartzTypeLib::IFilterInfo> filter) = 0;
};

// The component's class factory, chosen once at start-up (or by a test fixture).
struct HelperFactory {
    std::function<std::shared_ptr<DeviceEnumerator>()> createDeviceEnumerator;
    std::function<std::shared_ptr<PinPropertyPage>()> createPinPropertyPage;
    std::function<std::shared_ptr<FilterPropertyPage>()> createFilterPropertyPage;
};
void InstallHelperFactory(HelperFactory factory);

// Each throws QuartzTypeLib::ComError when the component cannot create the object.
std::shared_ptr<DeviceEnumerator> CreateDeviceEnumerator();
std::shared_ptr<PinPropertyPage> CreatePinPropertyPage();
std::shared_ptr<FilterPropertyPage> CreateFilterPropertyPage();

}  // namespace Helper

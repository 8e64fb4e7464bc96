// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tests/doubles/RecordingToolkit.h"

namespace fakes {

// The test and the toolkit layer share the same object, so the test can examine what the code
// under test did through it.
std::shared_ptr<RecordingToolkit> InstallRecordingToolkit() {
    auto toolkit = std::make_shared<RecordingToolkit>();
    toolkit::InstallToolkit(toolkit);
    return toolkit;
}

namespace {

class FakeDeviceItem : public Helper::DeviceItem {
public:
    explicit FakeDeviceItem(std::string name) : name_(std::move(name)) {}
    std::string DeviceName() override { return name_; }

private:
    std::string name_;
};

// The items are made once from a copy of the names, so a later change to the script's devices does
// not alter a collection already handed out.
class FakeDeviceCollection : public Helper::DeviceCollection {
public:
    explicit FakeDeviceCollection(const std::vector<std::string>& names) {
        for (const auto& name : names) items_.push_back(std::make_shared<FakeDeviceItem>(name));
    }
    std::vector<std::shared_ptr<Helper::DeviceItem>> Items() override { return items_; }

private:
    std::vector<std::shared_ptr<Helper::DeviceItem>> items_;
};

// Reads the device list at each EnumerateCategory call, so a test can change it between two calls.
// The category is only logged; the same devices are returned for each one.
class FakeDeviceEnumerator : public Helper::DeviceEnumerator {
public:
    explicit FakeDeviceEnumerator(std::shared_ptr<HelperScript> script)
        : script_(std::move(script)) {}
    std::shared_ptr<Helper::DeviceCollection> EnumerateCategory(
        const std::string& category) override {
        script_->log.push_back("EnumerateCategory " + category);
        return std::make_shared<FakeDeviceCollection>(script_->devices);
    }
    // The callbacks are kept in the script and outlive the enumerator. A test simulates a device
    // change by calling them itself.
    void WatchCategory(const std::string&, std::function<void()> changed) override {
        script_->deviceWatchers.push_back(std::move(changed));
    }

private:
    std::shared_ptr<HelperScript> script_;
};

// The destructor writes to the log, so a test can check when the page is released relative to the
// other calls. Shared ownership keeps the script alive until then.
class FakePinPage : public Helper::PinPropertyPage {
public:
    explicit FakePinPage(std::shared_ptr<HelperScript> script) : script_(std::move(script)) {}
    ~FakePinPage() override { script_->log.push_back("Release pin"); }
    void SetPin(std::shared_ptr<QuartzTypeLib::IPinInfo> pin) override {
        script_->log.push_back("SetPin " + (pin ? pin->Name() : std::string("<none>")));
    }
    void ShowPages(toolkit::WindowHandle owner) override {
        script_->log.push_back("ShowPages pin " + std::to_string(owner));
        // Runs after the log entry, so whatever the callback causes is logged behind "ShowPages
        // pin". It stands for what happens while the pages are open.
        if (script_->onShowPages) script_->onShowPages();
    }
    std::string UnsavedSettingsFile() override { return script_->unsavedSettingsFile; }

private:
    std::shared_ptr<HelperScript> script_;
};

// Uses the same onShowPages and unsavedSettingsFile as the pin page; only the log entries tell the
// two apart.
class FakeFilterPage : public Helper::FilterPropertyPage {
public:
    explicit FakeFilterPage(std::shared_ptr<HelperScript> script) : script_(std::move(script)) {}
    ~FakeFilterPage() override { script_->log.push_back("Release filter"); }
    void SetFilter(std::shared_ptr<QuartzTypeLib::IFilterInfo> filter) override {
        script_->log.push_back("SetFilter " + (filter ? filter->Name() : std::string("<none>")));
    }
    void ShowPages(toolkit::WindowHandle owner) override {
        script_->log.push_back("ShowPages filter " + std::to_string(owner));
        if (script_->onShowPages) script_->onShowPages();
    }
    std::string UnsavedSettingsFile() override { return script_->unsavedSettingsFile; }

private:
    std::shared_ptr<HelperScript> script_;
};

}  // namespace

// The factories are matched by position: enumerator, pin page, filter page. Each call makes a new
// object, but all of them write to the one script, which gives a single ordered log.
void InstallFakeHelper(const std::shared_ptr<HelperScript>& script) {
    Helper::InstallHelperFactory({
        [script] { return std::make_shared<FakeDeviceEnumerator>(script); },
        [script] { return std::make_shared<FakePinPage>(script); },
        [script] { return std::make_shared<FakeFilterPage>(script); },
    });
}

}  // namespace fakes

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Toolkit and helper-component doubles that record what the program shows, so that every command
// of the windows runs headless and a test can read the exact message text.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/helper/Helper.h"
#include "platform/toolkit/Toolkit.h"

namespace fakes {

struct ShownMessage {
    std::string text;
    toolkit::MessageIcon icon;
};

class RecordingToolkit : public toolkit::Toolkit {
public:
    std::vector<ShownMessage> messages;
    double twipsPerPixel = 15.0;
    // A folder that exists nowhere, so that no test looks into a real user's pictures.
    std::string picturesFolder = "/nonexistent/Pictures";
    int endedWith = -1;  // exit code of EndProgram, -1 while the program runs
    // Runs inside MessageBox, after the message was recorded (a test can act while it is "open").
    std::function<void(const ShownMessage&)> onMessage;

    void MessageBox(const std::string& text, toolkit::MessageIcon icon) override {
        messages.push_back({text, icon});
        if (onMessage) onMessage(messages.back());
    }
    double TwipsPerPixelX() override { return twipsPerPixel; }
    double TwipsPerPixelY() override { return twipsPerPixel; }
    std::string PicturesFolder() override { return picturesFolder; }
    void EndProgram(int exitCode) override { endedWith = exitCode; }
};

// Installs a fresh recording toolkit and returns it.
std::shared_ptr<RecordingToolkit> InstallRecordingToolkit();

// The helper component: a device list and property pages that record their calls.
struct HelperScript {
    std::vector<std::string> devices;  // what EnumerateCategory lists, in order
    // "EnumerateCategory {category}", "SetPin Capture", "SetFilter <name>",
    // "ShowPages pin <owner>", "ShowPages filter <owner>", "Release pin", "Release filter".
    std::vector<std::string> log;
    // Runs inside ShowPages (a modal page that is open).
    std::function<void()> onShowPages;
    // What the pages report after ShowPages: the camera-settings file they could not write.
    std::string unsavedSettingsFile;
    // What WatchCategory was given; DevicesChanged calls them, as a device coming or going does.
    std::vector<std::function<void()>> deviceWatchers;
    void DevicesChanged() {
        for (auto& watcher : std::vector(deviceWatchers)) watcher();
    }
};

void InstallFakeHelper(const std::shared_ptr<HelperScript>& script);

}  // namespace fakes

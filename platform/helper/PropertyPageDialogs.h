// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The dialogs that the helper component's property pages show: a camera's controls and a capture
// pin's formats, each modal over its owner window. The pages (platform/gst) say what to show in
// plain records; the toolkit's implementation (platform/qt/PropertyPageDialogs) draws it. Texts
// are UTF-8. GUI thread.

#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/Toolkit.h"

namespace Helper {

// One adjustable control of a camera as its page shows it.
struct PropertyControl {
    enum class Kind { Slider, CheckBox, Choice };
    std::string key;  // the control's name ("brightness"), also its editor's object name
    std::string label;
    Kind kind = Kind::Slider;
    int minimum = 0, maximum = 0, step = 1, defaultValue = 0, value = 0;
    // Kind::Choice: the values and their names.
    std::vector<int> choiceValues;
    std::vector<std::string> choiceNames;
};

class PropertyPageDialogs {
public:
    virtual ~PropertyPageDialogs() = default;

    // A camera's controls page over `owner` (application-modal for 0), one editor per control.
    // `apply(key, value)` runs for every change, so the live picture shows it; "Defaults" sets
    // every control to its default; Cancel puts back the values the page opened with. True
    // when the user pressed OK; `controls` then hold the values confirmed. Throws
    // QuartzTypeLib::ComError(E_INVALIDARG) when `owner` is not 0 and not a window.
    virtual bool ShowControlsPage(
        toolkit::WindowHandle owner, const std::string& title,
        std::vector<PropertyControl>& controls,
        const std::function<void(const std::string& key, int value)>& apply) = 0;

    // A capture pin's format page over `owner`, listing `formats` with row `current` selected
    // (-1: none). The chosen row when the user pressed OK with a row selected, else -1. Throws
    // as above.
    virtual int ShowFormatPage(toolkit::WindowHandle owner, const std::string& title,
                               const std::vector<std::string>& formats, int current) = 0;
};

}  // namespace Helper

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The property pages' dialogs on Qt Widgets (PropertyPageControls, PropertyPageFormats), owned by
// the widget that a window handle names. GUI thread.

#include "platform/helper/PropertyPageDialogs.h"

namespace qtplatform {

class QtPropertyPageDialogs final : public Helper::PropertyPageDialogs {
public:
    bool ShowControlsPage(
        toolkit::WindowHandle owner, const std::string& title,
        std::vector<Helper::PropertyControl>& controls,
        const std::function<void(const std::string& key, int value)>& apply) override;
    int ShowFormatPage(toolkit::WindowHandle owner, const std::string& title,
                       const std::vector<std::string>& formats, int current) override;
};

}  // namespace qtplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A camera's controls page: a modal dialog with one editor per control (a slider with its value,
// a check box, or a list of choices). Each change is applied at once, so the live picture shows
// it; "Defaults" sets every control to its default; Cancel puts back the values the page opened
// with. GUI thread.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "platform/helper/PropertyPageDialogs.h"

class QWidget;

namespace qtplatform {

// Shows the page modally over `owner` (application-modal when null). `apply(key, value)` runs for
// every change. True when the user pressed OK; `controls` then hold the values confirmed.
bool ShowControlsPage(QWidget* owner, const QString& title,
                      std::vector<Helper::PropertyControl>& controls,
                      const std::function<void(const std::string& key, int value)>& apply);

}  // namespace qtplatform

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The folder of the program's own configuration: `stillframe` in the desktop's configuration
// folder ($XDG_CONFIG_HOME, ~/.config by default), as QStandardPaths finds it. The desktop entry
// starts the window there (so its Settings.txt is kept there), the commands look there for the
// window's Settings.txt, and cameras.ini lives there. The one place that works it out.

#include <filesystem>

namespace qtplatform {

std::filesystem::path ConfigurationFolder();

}  // namespace qtplatform

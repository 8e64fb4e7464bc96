// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The folder where the user keeps pictures, as the desktop sets it (XDG_PICTURES_DIR,
// ~/Pictures by default), or the home folder when that folder does not exist. No trailing
// slash. QtCore only, so the window's toolkit and the commands' share it.

#include <string>

namespace toolkit {

std::string DesktopPicturesFolder();

}  // namespace toolkit

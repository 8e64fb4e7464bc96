// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// `stillframe --serve [ADDRESS:]PORT` without a window: the remembered camera (or the one named
// with --camera) served over HTTP until SIGINT or SIGTERM; the camera runs only while clients
// ask for pictures. Prints the address it serves on one line on `out`; what it refuses, once
// per cause, on `err`. GUI thread; the toolkit and the camera backend are installed first.

#include <iosfwd>

#include "commands/CommandLine.h"

namespace app {

// The address is taken by another program (a distinct status, so a script can choose another).
constexpr int kServeAddressInUse = 3;

int ServeWithoutWindow(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// `stillframe --film DIR OUT.webm [--fps N]`: a time-lapse film of a folder's JPEG pictures
// (commands/FilmPictures.h for which and in what order), written under a temporary name beside
// OUT and given OUT's name only when it is whole; an existing OUT is never replaced. Damaged
// pictures are left out, each said in a line on `err`. A progress line on stderr when it is a
// terminal. Ctrl+C or SIGTERM stops it with no film left behind. GUI thread, no application
// object needed.

#include <iosfwd>

#include "commands/CommandLine.h"

namespace commands {

// Prints OUT's path on `out` when the film is written; returns an exit status of
// commands/CameraCommands.h.
int MakeFilm(const app::CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace commands

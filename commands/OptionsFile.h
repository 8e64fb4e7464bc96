// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A series' configuration file (`--options-file FILE`; the systemd unit reads
// ~/.config/stillframe/series/NAME.conf): the command line's own options, one per line, as
// `option = value` or a bare `option` for one that takes none, without the leading dashes;
// blank lines and lines starting with '#' are skipped. The lines become the arguments that
// QCommandLineParser then checks as it checks a command line, so the file takes exactly the
// command line's options. Parsing only; any thread.

#include <QString>
#include <QStringList>
#include <optional>

namespace app {

// The file's options as command-line arguments ("--every", "10min", ...), or nullopt with
// `problem` saying why (unreadable, a line that is no option).
std::optional<QStringList> ArgumentsFromOptionsFile(const QString& path, QString& problem);

}  // namespace app

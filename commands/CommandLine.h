// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// What the user asked for on the command line: the window (the default), snapshots without a
// dialog (`--snap [FILE]`, `--every SECONDS [--count N]`, `--camera NAME`), the list of cameras
// (`--list`), the camera served over HTTP (`--serve [ADDRESS:]PORT`), a time-lapse film of a
// folder's pictures (`--film DIR OUT.webm [--fps N]`), or help and version. Parsing only; nothing
// is started here.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "series/Duration.h"
#include "series/TimeWindow.h"

namespace app {

struct CommandLine {
    enum class Action {
        Window,   // show the window (or bring the running one to the front)
        Snap,     // save one snapshot, or a series with `every`
        List,     // print the cameras, one per line
        Serve,    // serve the camera's pictures over HTTP until stopped
        Film,     // make a film of the pictures in `filmFolder`, written to `file`
        Help,     // print `text`
        Version,  // print `text`
        Invalid,  // print `text` on stderr and exit with an error
    };
    Action action = Action::Window;
    QString file;    // Snap: the file to write; empty: the next free name in the save folder
    QString camera;  // Snap: the camera as the add dialog names it; empty: the remembered one
    std::optional<double> everySeconds;  // Snap: a series, one snapshot this often
    std::optional<long> count;           // Snap with `everySeconds`: how many; none: until stopped
    QString text;                        // Help, Version, Invalid: what to print
    // Serve: where (`[ADDRESS:]PORT`), and the files of the password, TLS certificate and key.
    QString serveAddress;
    QString servePasswordFile;
    QString serveCertificateFile;
    QString serveKeyFile;
    // Snap: the stamp's format (commands/StampText.h) when each picture gets one.
    std::optional<QString> stampFormat;
    QString filmFolder;  // Film: the folder whose JPEG files become the film
    int filmFps = 25;    // Film: pictures per second
    // A series' further rules, with `everySeconds` (checked by series/'s own parsers).
    std::optional<series::TimeWindow> between;  // --between: shots only in these hours
    std::optional<std::int64_t> forMillis;      // --for: the series ends after this long
    QString into;                               // --into: the folder; empty: the save folder
    QString name;                               // --name: a strftime pattern, empty: next free
    std::optional<long> keep;                   // --keep: the newest N of the series stay
    std::optional<std::int64_t> keepForMillis;  // --keep-for: pictures stay this long
    std::optional<series::SpaceFloor> minFree;  // --min-free; none: the default floor
    QString exec;                               // --exec: a program run after each picture
};

// The program's arguments, its name first; needs no application object, so the line is parsed
// once, before the program chooses what to start. Qt's window options are accepted and left to
// the window.
CommandLine ParseCommandLine(const QStringList& arguments);

}  // namespace app

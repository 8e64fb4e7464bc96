// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>

#include "commands/OptionsFile.h"
#include "series/Duration.h"
#include "series/FileNames.h"

namespace app {
namespace {

CommandLine Invalid(const QString& text) {
    CommandLine line;
    line.action = CommandLine::Action::Invalid;
    line.text = text;
    return line;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QCoreApplication::translate(
        "CommandLine",
        "Shows one camera's live picture, takes snapshots and saves them as JPEG "
        "files. With --snap, saves a snapshot without a dialog: through the "
        "running window when there is one, else from the remembered camera with "
        "no window."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption snap(
        QStringLiteral("snap"),
        QCoreApplication::translate("CommandLine",
                                    "Save a snapshot of the camera as a JPEG file and print its "
                                    "path: to FILE, or under the next free name in the save "
                                    "folder."));
    const QCommandLineOption every(
        QStringLiteral("every"),
        QCoreApplication::translate("CommandLine",
                                    "A series, one snapshot every DURATION (90, 0.5, 5min, 1h, "
                                    "1d), on the clock: at the multiples of DURATION from local "
                                    "midnight. Until --count, --for, Ctrl+C or SIGTERM."),
        QStringLiteral("DURATION"));
    const QCommandLineOption count(
        QStringLiteral("count"),
        QCoreApplication::translate("CommandLine", "With --every: stop after N snapshots."),
        QStringLiteral("N"));
    const QCommandLineOption camera(
        QStringLiteral("camera"),
        QCoreApplication::translate("CommandLine",
                                    "With --snap and no window: the camera NAME, as the add "
                                    "dialog lists it, instead of the remembered one."),
        QStringLiteral("NAME"));
    const QCommandLineOption list(
        QStringLiteral("list"),
        QCoreApplication::translate("CommandLine",
                                    "Print the cameras, one per line, as the add dialog lists "
                                    "them."));
    // A series' rules.
    const QCommandLineOption between(
        QStringLiteral("between"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: snapshots only between these local times, "
                                    "HH:MM-HH:MM (across midnight too: 22:00-06:00)."),
        QStringLiteral("HOURS"));
    const QCommandLineOption lasting(
        QStringLiteral("for"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: end the series after DURATION (30min, 3d)."),
        QStringLiteral("DURATION"));
    const QCommandLineOption into(
        QStringLiteral("into"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: write the snapshots into DIR instead of the "
                                    "save folder; DIR must exist."),
        QStringLiteral("DIR"));
    const QCommandLineOption name(
        QStringLiteral("name"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: name each snapshot by PATTERN, with strftime "
                                    "fields of its time (garden-%Y%m%d-%H%M%S.jpg, "
                                    "%Y/%m/%d/%H%M.jpg); folders inside DIR are made as needed, "
                                    "an existing file is never replaced."),
        QStringLiteral("PATTERN"));
    const QCommandLineOption keep(
        QStringLiteral("keep"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: keep the newest N pictures of this series, "
                                    "deleting its older ones (only files it wrote)."),
        QStringLiteral("N"));
    const QCommandLineOption keepFor(
        QStringLiteral("keep-for"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: delete this series' pictures older than "
                                    "DURATION (14d)."),
        QStringLiteral("DURATION"));
    const QCommandLineOption minFree(
        QStringLiteral("min-free"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: the free space to leave on the disk (2GiB, "
                                    "5%; default 1GiB or 5%, whichever is less). Below it the "
                                    "series deletes its oldest pictures when --keep or "
                                    "--keep-for is given, else pauses until space returns."),
        QStringLiteral("SIZE"));
    const QCommandLineOption exec(
        QStringLiteral("exec"),
        QCoreApplication::translate("CommandLine",
                                    "With --every: run PROGRAM with each picture's path as its "
                                    "argument (no shell); it never delays a shot."),
        QStringLiteral("PROGRAM"));
    const QCommandLineOption optionsFile(
        QStringLiteral("options-file"),
        QCoreApplication::translate("CommandLine",
                                    "Read more options from FILE, one per line: \"every = "
                                    "10min\", \"camera = USB Camera\" (the systemd unit "
                                    "stillframe-series@NAME reads ~/.config/stillframe/series/"
                                    "NAME.conf)."),
        QStringLiteral("FILE"));
    // Qt's window takes -name too (the X11 resource name): without --snap or --every the word
    // is the window's, as before.
    const QList<QCommandLineOption> seriesOptions = {between, lasting, into, keep,
                                                     keepFor, minFree, exec};
    parser.addOptions({snap, every, count, camera, list});
    parser.addOptions(seriesOptions);
    parser.addOption(name);
    parser.addOption(optionsFile);
    // Qt's own options for the window (-platform xcb, -style Fusion, -reverse, ...): parsed here,
    // since the line is parsed once, before any application object exists, and left in the
    // arguments for the window's QApplication. Single-dash words are options of their own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style",
                             "stylesheet", "display", "geometry", "title", "visual"}) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : {"reverse", "nograb", "dograb", "sync", "widgetcount"}) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QCoreApplication::translate("CommandLine", "With --snap: the JPEG file to write."),
        QStringLiteral("[FILE]"));

    if (!parser.parse(arguments)) return Invalid(parser.errorText());
    // The file's options come as if typed after the program's name, the line's own after them;
    // a file that names another file is refused rather than followed.
    if (parser.isSet(optionsFile)) {
        QString problem;
        const std::optional<QStringList> fromFile =
            ArgumentsFromOptionsFile(parser.value(optionsFile), problem);
        if (!fromFile) return Invalid(problem);
        if (fromFile->contains(QStringLiteral("--options-file"))) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "An options file cannot name another options file."));
        }
        QStringList merged = arguments.mid(0, 1) + *fromFile;
        for (qsizetype i = 1; i < arguments.size(); ++i) {
            const QString& word = arguments.at(i);
            if (word == QLatin1String("--options-file") || word == QLatin1String("-options-file")) {
                ++i;  // and its value
                continue;
            }
            if (word.startsWith(QLatin1String("--options-file=")) ||
                word.startsWith(QLatin1String("-options-file=")))
                continue;
            merged << word;
        }
        return ParseCommandLine(merged);
    }

    CommandLine line;
    if (parser.isSet(help)) {
        line.action = CommandLine::Action::Help;
        // With no application object, Qt cannot name the program in the usage line.
        line.text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                              arguments.value(0, QStringLiteral("stillframe")));
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }

    const QStringList positional = parser.positionalArguments();
    const bool snapping = parser.isSet(snap) || parser.isSet(every);
    const bool seriesRules =
        std::any_of(seriesOptions.begin(), seriesOptions.end(),
                    [&](const QCommandLineOption& o) { return parser.isSet(o); });
    if (parser.isSet(list)) {
        if (snapping || seriesRules || parser.isSet(name) || parser.isSet(camera) ||
            parser.isSet(count) || !positional.isEmpty()) {
            return Invalid(
                QCoreApplication::translate("CommandLine", "--list takes no other option."));
        }
        line.action = CommandLine::Action::List;
        return line;
    }
    if (!snapping) {
        if (parser.isSet(camera) || parser.isSet(count) || seriesRules) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "--camera, --count and a series' rules go with --snap or --every."));
        }
        if (!positional.isEmpty()) {
            return Invalid(QCoreApplication::translate("CommandLine", "Unexpected argument: %1")
                               .arg(positional.front()));
        }
        return line;
    }

    line.action = CommandLine::Action::Snap;
    if (positional.size() > 1) {
        return Invalid(QCoreApplication::translate("CommandLine", "Unexpected argument: %1")
                           .arg(positional.at(1)));
    }
    if (!positional.isEmpty()) line.file = positional.front();
    line.camera = parser.value(camera);
    if (parser.isSet(camera) && line.camera.trimmed().isEmpty()) {
        return Invalid(QCoreApplication::translate("CommandLine", "--camera needs a name."));
    }
    if (parser.isSet(every)) {
        const std::optional<series::Millis> interval =
            series::ParseDuration(parser.value(every).toStdString());
        if (!interval) {
            return Invalid(
                QCoreApplication::translate("CommandLine",
                                            "--every needs a length of time of 1 ms or more "
                                            "(90, 0.5, 5min, 1h), not \"%1\".")
                    .arg(parser.value(every)));
        }
        const double seconds = static_cast<double>(*interval) / 1000.0;
        if (!line.file.isEmpty()) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "A series takes no FILE: each snapshot gets the next free name."));
        }
        line.everySeconds = seconds;
    }
    if (parser.isSet(count)) {
        if (!line.everySeconds) {
            return Invalid(
                QCoreApplication::translate("CommandLine", "--count goes with --every."));
        }
        bool ok = false;
        const long n = parser.value(count).toLong(&ok);
        if (!ok || n < 1) {
            return Invalid(QCoreApplication::translate(
                               "CommandLine", "--count needs a whole number above 0, not \"%1\".")
                               .arg(parser.value(count)));
        }
        line.count = n;
    }
    // A series' rules, each checked by the series' own parser.
    if ((seriesRules || parser.isSet(name)) && !line.everySeconds) {
        return Invalid(QCoreApplication::translate(
            "CommandLine",
            "--between, --for, --into, --name, --keep, --keep-for, --min-free and --exec go "
            "with --every."));
    }
    if (parser.isSet(between)) {
        line.between = series::ParseTimeWindow(parser.value(between).toStdString());
        if (!line.between) {
            return Invalid(
                QCoreApplication::translate(
                    "CommandLine",
                    "--between needs two different local times, HH:MM-HH:MM, not \"%1\".")
                    .arg(parser.value(between)));
        }
    }
    if (parser.isSet(lasting)) {
        line.forMillis = series::ParseDuration(parser.value(lasting).toStdString());
        if (!line.forMillis) {
            return Invalid(
                QCoreApplication::translate("CommandLine",
                                            "--for needs a length of time (30min, 3d), not \"%1\".")
                    .arg(parser.value(lasting)));
        }
    }
    if (parser.isSet(into)) {
        line.into = parser.value(into);
        if (line.into.isEmpty()) {
            return Invalid(QCoreApplication::translate("CommandLine", "--into needs a folder."));
        }
    }
    if (parser.isSet(name)) {
        line.name = parser.value(name);
        const std::string problem = series::PatternProblem(line.name.toStdString());
        if (!problem.empty()) {
            return Invalid(QCoreApplication::translate("CommandLine", "--name \"%1\": %2.")
                               .arg(line.name, QString::fromStdString(problem)));
        }
    }
    if (parser.isSet(keep)) {
        bool ok = false;
        const long n = parser.value(keep).toLong(&ok);
        if (!ok || n < 1) {
            return Invalid(QCoreApplication::translate(
                               "CommandLine", "--keep needs a whole number above 0, not \"%1\".")
                               .arg(parser.value(keep)));
        }
        line.keep = n;
    }
    if (parser.isSet(keepFor)) {
        line.keepForMillis = series::ParseDuration(parser.value(keepFor).toStdString());
        if (!line.keepForMillis) {
            return Invalid(
                QCoreApplication::translate("CommandLine",
                                            "--keep-for needs a length of time (14d), not \"%1\".")
                    .arg(parser.value(keepFor)));
        }
    }
    if (parser.isSet(minFree)) {
        line.minFree = series::ParseSpaceFloor(parser.value(minFree).toStdString());
        if (!line.minFree) {
            return Invalid(QCoreApplication::translate(
                               "CommandLine",
                               "--min-free needs an amount of space (2GiB, 500MB, 5%), not \"%1\".")
                               .arg(parser.value(minFree)));
        }
    }
    if (parser.isSet(exec)) {
        line.exec = parser.value(exec);
        if (line.exec.isEmpty()) {
            return Invalid(QCoreApplication::translate("CommandLine", "--exec needs a program."));
        }
    }
    return line;
}

}  // namespace app

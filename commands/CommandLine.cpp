// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <utility>

#include "camera/FilmSettings.h"
#include "commands/OptionsFile.h"
#include "commands/StampText.h"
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

// `--stamp` takes its format only as `--stamp=FORMAT`, as GNU programs take an optional value
// (`ls --color[=WHEN]`): a bare --stamp never swallows the FILE after it. The format is taken
// out here and the parser sees a plain --stamp. An argument with a '%' right after a bare
// --stamp was meant as its format: `problem` says how to write it.
QStringList TakeStampFormat(const QStringList& arguments, std::optional<QString>& format,
                            QString& problem) {
    QStringList rest;
    bool afterBareStamp = false;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        const bool followsBareStamp = std::exchange(afterBareStamp, false);
        // The program's name, and everything after "--", is no option.
        if (i == 0 || optionsEnded) {
            rest << argument;
            continue;
        }
        if (argument == QStringLiteral("--")) optionsEnded = true;
        const qsizetype dashes = argument.startsWith(QStringLiteral("--")) ? 2 : 1;
        const QStringView name = QStringView(argument).mid(dashes);
        if (argument.startsWith(QLatin1Char('-')) && name == QStringLiteral("stamp")) {
            format = QString::fromLatin1(commands::kDefaultStampFormat);
            afterBareStamp = true;
            rest << QStringLiteral("--stamp");
            continue;
        }
        if (argument.startsWith(QLatin1Char('-')) && name.startsWith(QStringLiteral("stamp="))) {
            format = name.mid(6).toString();
            rest << QStringLiteral("--stamp");
            continue;
        }
        if (followsBareStamp && !argument.startsWith(QLatin1Char('-')) &&
            argument.contains(QLatin1Char('%'))) {
            problem = QCoreApplication::translate(
                          "CommandLine", "--stamp takes its format as --stamp=FORMAT: --stamp='%1'")
                          .arg(argument);
        }
        rest << argument;
    }
    return rest;
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& givenArguments) {
    std::optional<QString> stampFormat;
    QString stampProblem;
    const QStringList arguments = TakeStampFormat(givenArguments, stampFormat, stampProblem);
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
    const QCommandLineOption stamp(
        QStringLiteral("stamp"),
        QCoreApplication::translate(
            "CommandLine",
            "With --snap or --every: draw the date and time into the picture's bottom-right "
            "corner before it is saved. --stamp=FORMAT chooses the text: strftime fields "
            "(the default is %Y-%m-%d %H:%M:%S), free text, and %{camera} for the camera's "
            "name."));
    const QCommandLineOption film(
        QStringLiteral("film"),
        QCoreApplication::translate("CommandLine",
                                    "Make a WebM film (VP8) of the JPEG pictures in DIR, in the "
                                    "order they were taken, and write it to OUT.webm, which must "
                                    "not exist yet."),
        QStringLiteral("DIR"));
    const QCommandLineOption fps(
        QStringLiteral("fps"),
        QCoreApplication::translate("CommandLine",
                                    "With --film: pictures per second, %1 to %2 (25 if not "
                                    "given).")
            .arg(::camera::kFilmFpsLeast)
            .arg(::camera::kFilmFpsMost),
        QStringLiteral("N"));
    parser.addOptions({snap, every, count, camera, list, stamp, film, fps});
    const QCommandLineOption serve(
        QStringLiteral("serve"),
        QCoreApplication::translate("CommandLine",
                                    "Serve the camera's pictures over HTTP on [ADDRESS:]PORT "
                                    "(ADDRESS: 127.0.0.1 unless given): /snapshot, /stream, "
                                    "/state and a page at /, until Ctrl+C. Other addresses than "
                                    "this computer's own need --serve-password-file."),
        QStringLiteral("[ADDRESS:]PORT"));
    const QCommandLineOption servePassword(
        QStringLiteral("serve-password-file"),
        QCoreApplication::translate("CommandLine",
                                    "With --serve: ask clients for the user and password in "
                                    "FILE (one line USER:PASSWORD, readable by you only)."),
        QStringLiteral("FILE"));
    const QCommandLineOption serveCertificate(
        QStringLiteral("serve-cert"),
        QCoreApplication::translate("CommandLine",
                                    "With --serve and --serve-key: serve HTTPS with the PEM "
                                    "certificate in FILE."),
        QStringLiteral("FILE"));
    const QCommandLineOption serveKey(
        QStringLiteral("serve-key"),
        QCoreApplication::translate("CommandLine",
                                    "With --serve and --serve-cert: the certificate's PEM "
                                    "private key in FILE (readable by you only)."),
        QStringLiteral("FILE"));
    parser.addOptions({serve, servePassword, serveCertificate, serveKey});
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
    parser.addPositionalArgument(
        QStringLiteral("OUT.webm"),
        QCoreApplication::translate("CommandLine", "With --film: the film to write."),
        QStringLiteral("[OUT.webm]"));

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
    // --help-all is Qt's own companion of --help: here it also names the window options Qt
    // would add, which this parser only passes on (a command line asking for help never starts
    // the window).
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll) {
        line.action = CommandLine::Action::Help;
        // With no application object, Qt cannot name the program in the usage line.
        line.text = parser.helpText().replace(QStringLiteral("<executable_name>"),
                                              arguments.value(0, QStringLiteral("stillframe")));
        if (helpAll) {
            line.text += QLatin1Char('\n') +
                         QCoreApplication::translate(
                             "CommandLine",
                             "Qt's window options, passed on to the window:\n"
                             "  -platform NAME, -platformpluginpath PATH, -platformtheme NAME,\n"
                             "  -plugin NAME, -qwindowgeometry GEOMETRY, -qwindowicon FILE,\n"
                             "  -qwindowtitle TITLE, -style NAME, -stylesheet FILE,\n"
                             "  -display DISPLAY, -geometry GEOMETRY, -title TITLE,\n"
                             "  -visual TrueColor, -session ID, -reverse, -nograb, -dograb,\n"
                             "  -sync, -widgetcount") +
                         QLatin1Char('\n');
        }
        return line;
    }
    if (parser.isSet(version)) {
        line.action = CommandLine::Action::Version;
        line.text = QCoreApplication::applicationName() + QLatin1Char(' ') +
                    QCoreApplication::applicationVersion() + QLatin1Char('\n');
        return line;
    }

    const QStringList positional = parser.positionalArguments();
    const bool seriesRules =
        std::any_of(seriesOptions.begin(), seriesOptions.end(),
                    [&](const QCommandLineOption& o) { return parser.isSet(o); });
    const bool serveOptions =
        parser.isSet(servePassword) || parser.isSet(serveCertificate) || parser.isSet(serveKey);
    if (parser.isSet(serve)) {
        if (parser.isSet(snap) || parser.isSet(every) || parser.isSet(count) ||
            parser.isSet(list) || parser.isSet(stamp) || parser.isSet(film) || parser.isSet(fps) ||
            seriesRules || parser.isSet(name) || !positional.isEmpty()) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "--serve goes with --camera and the --serve- options only."));
        }
        if (parser.isSet(serveCertificate) != parser.isSet(serveKey)) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "--serve-cert and --serve-key go together."));
        }
        line.action = CommandLine::Action::Serve;
        line.serveAddress = parser.value(serve);
        line.camera = parser.value(camera);
        if (parser.isSet(camera) && line.camera.trimmed().isEmpty()) {
            return Invalid(QCoreApplication::translate("CommandLine", "--camera needs a name."));
        }
        line.servePasswordFile = parser.value(servePassword);
        line.serveCertificateFile = parser.value(serveCertificate);
        line.serveKeyFile = parser.value(serveKey);
        return line;
    }
    if (serveOptions) {
        return Invalid(QCoreApplication::translate(
            "CommandLine", "--serve-password-file, --serve-cert and --serve-key go with --serve."));
    }
    const bool snapping = parser.isSet(snap) || parser.isSet(every);
    if (!stampProblem.isEmpty()) return Invalid(stampProblem);
    if (parser.isSet(film)) {
        if (snapping || parser.isSet(list) || parser.isSet(camera) || parser.isSet(count) ||
            parser.isSet(stamp) || seriesRules || parser.isSet(name)) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "--film takes only a folder, the film's file and --fps."));
        }
        if (positional.size() != 1) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "--film needs the film's file: --film DIR OUT.webm"));
        }
        line.filmFolder = parser.value(film);
        line.file = positional.front();
        if (line.filmFolder.isEmpty()) {
            return Invalid(QCoreApplication::translate("CommandLine", "--film needs a folder."));
        }
        if (!line.file.endsWith(QStringLiteral(".webm"), Qt::CaseInsensitive)) {
            return Invalid(
                QCoreApplication::translate("CommandLine",
                                            "The film is a WebM file: its name ends in .webm, "
                                            "not \"%1\".")
                    .arg(line.file));
        }
        if (parser.isSet(fps)) {
            bool ok = false;
            const int n = parser.value(fps).toInt(&ok);
            if (!ok || !::camera::IsFilmFps(n)) {
                return Invalid(
                    QCoreApplication::translate(
                        "CommandLine", "--fps needs a whole number from %1 to %2, not \"%3\".")
                        .arg(::camera::kFilmFpsLeast)
                        .arg(::camera::kFilmFpsMost)
                        .arg(parser.value(fps)));
            }
            line.filmFps = n;
        }
        line.action = CommandLine::Action::Film;
        return line;
    }
    if (parser.isSet(fps)) {
        return Invalid(QCoreApplication::translate("CommandLine", "--fps goes with --film."));
    }
    if (parser.isSet(stamp) && !snapping) {
        return Invalid(
            QCoreApplication::translate("CommandLine", "--stamp goes with --snap or --every."));
    }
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
    line.stampFormat = stampFormat;
    if (line.stampFormat && line.stampFormat->isEmpty()) {
        return Invalid(QCoreApplication::translate("CommandLine",
                                                   "--stamp= needs a text or a field to draw."));
    }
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

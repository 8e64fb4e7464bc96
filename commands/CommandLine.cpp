// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "commands/CommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cmath>
#include <utility>

#include "commands/StampText.h"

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
                                    "With --snap: a series, one snapshot every SECONDS, each "
                                    "under the next free name, until --count or Ctrl+C."),
        QStringLiteral("SECONDS"));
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
                                    "With --film: pictures per second, 1 to 120 (25 if not "
                                    "given)."),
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
    // Qt's own options for the window (-platform xcb, -style Fusion, -reverse, ...): parsed here,
    // since the line is parsed once, before any application object exists, and left in the
    // arguments for the window's QApplication. Single-dash words are options of their own.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const char* name : {"platform", "platformpluginpath", "platformtheme", "plugin",
                             "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style",
                             "stylesheet", "display", "geometry", "title", "name", "visual"}) {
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
    const bool serveOptions =
        parser.isSet(servePassword) || parser.isSet(serveCertificate) || parser.isSet(serveKey);
    if (parser.isSet(serve)) {
        if (parser.isSet(snap) || parser.isSet(every) || parser.isSet(count) ||
            parser.isSet(list) || parser.isSet(stamp) || parser.isSet(film) || parser.isSet(fps) ||
            !positional.isEmpty()) {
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
            parser.isSet(stamp)) {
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
            if (!ok || n < 1 || n > 120) {
                return Invalid(
                    QCoreApplication::translate("CommandLine",
                                                "--fps needs a whole number from 1 to 120, not "
                                                "\"%1\".")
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
        if (snapping || parser.isSet(camera) || parser.isSet(count) || !positional.isEmpty()) {
            return Invalid(
                QCoreApplication::translate("CommandLine", "--list takes no other option."));
        }
        line.action = CommandLine::Action::List;
        return line;
    }
    if (!snapping) {
        if (parser.isSet(camera) || parser.isSet(count)) {
            return Invalid(QCoreApplication::translate(
                "CommandLine", "--camera and --count go with --snap or --every."));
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
        bool ok = false;
        const double seconds = parser.value(every).toDouble(&ok);
        if (!ok || !std::isfinite(seconds) || seconds <= 0) {
            return Invalid(
                QCoreApplication::translate("CommandLine",
                                            "--every needs a number of seconds above 0, not "
                                            "\"%1\".")
                    .arg(parser.value(every)));
        }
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
    return line;
}

}  // namespace app

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The command line: the window by default, --snap with or without a file, a series, --list,
// help and version, and plain errors for what does not fit together.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "commands/CommandLine.h"

namespace {

using app::CommandLine;
using app::ParseCommandLine;
using Action = CommandLine::Action;

// Checks what ParseCommandLine makes of an argument list: an action with its values, or Invalid
// with a text that gives the reason. The tests write just what a user would type, and a helper
// puts the program's name in front, as a real argument list has it. Most cases stand in tables
// whose loops use EXPECT, so one failing row does not hide the rest, and the joined arguments
// label the failure. The tests look at the returned CommandLine alone and carry out none of its
// actions.
CommandLine Parse(QStringList arguments) {
    // The list came by value, so the name is added to a copy and the caller's table row stays as
    // it was for the failure message.
    arguments.prepend(QStringLiteral("stillframe"));
    return ParseCommandLine(arguments);
}

TEST(CommandLine, WhatEachCommandAsksFor) {
    struct Case {
        QStringList arguments;
        Action action;
        QString file;
        QString camera;
        // Empty means the option was not given, which is different from a zero.
        std::optional<double> every;
        std::optional<long> count;
    };
    // The file may stand before or after --snap, and --every implies Snap by itself. Units turn
    // into seconds: 5min is 5 * 60 = 300 and 1d is 24 * 3600 = 86400. After a bare "--" nothing is
    // an option any more, so in the last row "--snap" is a stray word and the line is refused.
    const Case cases[] = {
        {{}, Action::Window, {}, {}, {}, {}},
        {{"--snap"}, Action::Snap, {}, {}, {}, {}},
        {{"--snap", "shot.jpg"}, Action::Snap, "shot.jpg", {}, {}, {}},
        {{"shot.jpg", "--snap"}, Action::Snap, "shot.jpg", {}, {}, {}},
        {{"--snap", "--camera", "USB Camera #2"}, Action::Snap, {}, "USB Camera #2", {}, {}},
        {{"--snap", "--camera=Test Pattern Camera", "a b.jpg"},
         Action::Snap,
         "a b.jpg",
         "Test Pattern Camera",
         {},
         {}},
        {{"--snap", "--every", "2.5"}, Action::Snap, {}, {}, 2.5, {}},
        {{"--every", "10", "--count", "3"}, Action::Snap, {}, {}, 10.0, 3L},
        {{"--every", "5min"}, Action::Snap, {}, {}, 300.0, {}},
        {{"--every", "0.05"}, Action::Snap, {}, {}, 0.05, {}},
        {{"--every", "1d", "--count", "7"}, Action::Snap, {}, {}, 86400.0, 7L},
        {{"--list"}, Action::List, {}, {}, {}, {}},
        {{"--", "--snap"}, Action::Invalid, {}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.arguments);
        const QString what = c.arguments.join(' ');
        EXPECT_EQ(line.action, c.action) << what.toStdString() << ": " << line.text.toStdString();
        EXPECT_EQ(line.file, c.file) << what.toStdString();
        EXPECT_EQ(line.camera, c.camera) << what.toStdString();
        // The doubles are compared exactly. That holds even for 0.05, which has no exact binary
        // form, because the typed text and the literal round to the same double.
        EXPECT_EQ(line.everySeconds, c.every) << what.toStdString();
        EXPECT_EQ(line.count, c.count) << what.toStdString();
    }
}

// Each refusal is an Invalid line whose text names what to mend.
TEST(CommandLine, WhatDoesNotFitIsRefusedWithAReason) {
    struct Case {
        QStringList arguments;
        // A fragment rather than the whole message, so the wording can change while the cause
        // stays named.
        const char* reasonMentions;
    };
    // Where the fragment has quotation marks, the message must repeat the value as typed, in
    // quotes. "nan" has its own row because number parsers commonly accept it, and a plain "not
    // above zero" comparison would be needed to catch it, as it compares false with everything. A
    // count of 2.5 is refused rather than rounded, and a --between whose two ends are equal is
    // refused too. An option without the command it belongs to is answered with that command's
    // name, such as --fps with --film.
    const Case cases[] = {
        {{"--frobnicate"}, "frobnicate"},
        {{"--camera"}, "camera"},
        {{"--snap", "--camera", " "}, "--camera"},
        {{"--camera", "USB Camera"}, "--snap"},
        {{"--count", "3"}, "--snap"},
        {{"--snap", "--count", "3"}, "--every"},
        {{"--every", "0"}, "\"0\""},
        {{"--every", "-1"}, "\"-1\""},
        {{"--every", "soon"}, "\"soon\""},
        {{"--every", "nan"}, "\"nan\""},
        {{"--every", "1", "--count", "0"}, "\"0\""},
        {{"--every", "1", "--count", "2.5"}, "\"2.5\""},
        {{"--every", "1", "shot.jpg"}, "FILE"},
        {{"--snap", "a.jpg", "b.jpg"}, "b.jpg"},
        {{"stray"}, "stray"},
        {{"--list", "--snap"}, "--list"},
        {{"--every", "5 parsecs"}, "\"5 parsecs\""},
        {{"--into", "/tmp"}, "--every"},
        {{"--snap", "--for", "1h"}, "--every"},
        {{"--every", "1", "--between", "06:30"}, "\"06:30\""},
        {{"--every", "1", "--between", "07:00-07:00"}, "\"07:00-07:00\""},
        {{"--every", "1", "--for", "soon"}, "\"soon\""},
        {{"--every", "1", "--name", "../out.jpg"}, "\"..\""},
        {{"--every", "1", "--name", "/etc/x.jpg"}, "relative"},
        {{"--every", "1", "--into", ""}, "--into"},
        {{"--list", "--into", "/tmp"}, "--list"},
        // The server's options: an address, and nothing that belongs to another command.
        {{"--serve"}, "serve"},
        {{"--serve", "8080", "--snap"}, "--serve"},
        {{"--serve", "8080", "--list"}, "--serve"},
        {{"--serve", "8080", "stray"}, "--serve"},
        {{"--serve", "8080", "--keep", "5"}, "--serve"},
        {{"--serve", "8080", "--camera", ""}, "--camera"},
        {{"--serve", "8080", "--serve-cert", "c.pem"}, "--serve-key"},
        {{"--serve-password-file", "pw"}, "--serve"},
        {{"--snap", "--serve-key", "k.pem"}, "--serve"},
        // --stamp takes its format only as --stamp=FORMAT; --film takes a folder, the film's
        // file and --fps.
        {{"--stamp"}, "--snap"},
        {{"--list", "--stamp"}, "--stamp"},
        {{"--snap", "--stamp", "%H:%M"}, "--stamp='%H:%M'"},
        {{"--snap", "--stamp="}, "--stamp="},
        {{"--film", "pictures"}, "OUT.webm"},
        {{"--film", "pictures", "a.webm", "b.webm"}, "OUT.webm"},
        {{"--film", "pictures", "garden.mp4"}, "\"garden.mp4\""},
        {{"--film", "", "garden.webm"}, "folder"},
        {{"--film", "p", "o.webm", "--fps", "0"}, "\"0\""},
        {{"--film", "p", "o.webm", "--fps", "121"}, "\"121\""},
        {{"--film", "p", "o.webm", "--fps", "2.5"}, "\"2.5\""},
        {{"--fps", "5"}, "--film"},
        {{"--snap", "--fps", "5"}, "--film"},
        {{"--film", "p", "o.webm", "--snap"}, "--film"},
        {{"--film", "p", "o.webm", "--stamp"}, "--film"},
        {{"--film", "p", "o.webm", "--camera", "USB Camera"}, "--film"},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, Action::Invalid) << what;
        // Invalid alone could come from the wrong check; the fragment ties the refusal to its
        // cause. The search respects letter case, so "FILE" is not satisfied by "file".
        EXPECT_TRUE(line.text.contains(QLatin1String(c.reasonMentions)))
            << what << ": " << line.text.toStdString();
    }
}

// The server's options: where, which camera, the secrets' files.
TEST(CommandLine, ServeTakesAnAddressACameraAndTheSecretsFiles) {
    // The test creates none of the three files, so parsing has to hand back their names without
    // needing their contents.
    const CommandLine line =
        Parse({"--serve", "0.0.0.0:8080", "--camera", "USB Camera", "--serve-password-file", "pw",
               "--serve-cert", "c.pem", "--serve-key", "k.pem"});
    ASSERT_EQ(line.action, Action::Serve) << line.text.toStdString();
    EXPECT_EQ(line.serveAddress, "0.0.0.0:8080");
    EXPECT_EQ(line.camera, "USB Camera");
    EXPECT_EQ(line.servePasswordFile, "pw");
    EXPECT_EQ(line.serveCertificateFile, "c.pem");
    EXPECT_EQ(line.serveKeyFile, "k.pem");
    // A port by itself stays as typed; no host is filled in at this stage.
    EXPECT_EQ(Parse({"--serve", "8080"}).serveAddress, "8080");
}

TEST(CommandLine, ASeriesRulesAsTyped) {
    const CommandLine line = Parse({"--every", "1h", "--between", "22:00-06:00", "--for", "3d",
                                    "--into", "shots", "--name", "%Y/%m/%d/%H%M.jpg"});
    ASSERT_EQ(line.action, Action::Snap) << line.text.toStdString();
    // The pace is a floating-point number of seconds, 1h giving 3600.0, whereas the daily window
    // and the total length below are counted in the units of series::kHour and series::kDay.
    EXPECT_EQ(line.everySeconds, 3600.0);
    // An ASSERT, since the next lines dereference the optional.
    ASSERT_TRUE(line.between);
    // The start, 22 hours, is greater than the end, 6 hours: a window across midnight is kept in
    // the order typed, neither swapped nor refused.
    EXPECT_EQ(line.between->start, 22 * series::kHour);
    EXPECT_EQ(line.between->end, 6 * series::kHour);
    EXPECT_EQ(line.forMillis, 3 * series::kDay);
    EXPECT_EQ(line.into, "shots");
    // The pattern comes back unexpanded, with its slashes.
    EXPECT_EQ(line.name, "%Y/%m/%d/%H%M.jpg");
    // Without a series, -name is the window's (Qt's X11 resource name), as before.
    EXPECT_EQ(Parse({"-name", "cam"}).action, Action::Window);
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionNamesTheProgram) {
    const CommandLine help = Parse({"--help"});
    ASSERT_EQ(help.action, Action::Help);
    // This list is kept by hand: an option added to the program is not covered until it is added
    // here as well.
    for (const char* option :
         {"--snap", "--every", "--count", "--camera", "--list", "--version", "--serve",
          "--serve-password-file", "--serve-cert", "--serve-key", "--between", "--for", "--into",
          "--name", "--stamp", "%{camera}", "--film", "--fps", "OUT.webm"}) {
        EXPECT_TRUE(help.text.contains(QLatin1String(option))) << option;
    }
    // --help-all is help too, never the window, and names Qt's window options.
    const CommandLine helpAll = Parse({"--help-all"});
    ASSERT_EQ(helpAll.action, Action::Help);
    EXPECT_TRUE(helpAll.text.contains(QLatin1String("--serve")));
    EXPECT_TRUE(helpAll.text.contains(QLatin1String("-platform NAME")));
    const CommandLine version = Parse({"--version"});
    ASSERT_EQ(version.action, Action::Version);
    // The expected name is read from QCoreApplication, not taken from the "stillframe" that Parse
    // puts in front.
    EXPECT_TRUE(version.text.startsWith(QCoreApplication::applicationName()));
}

// --stamp takes a format only as --stamp=FORMAT, so a bare --stamp never takes the FILE after
// it; --film takes a folder, the film's file and --fps.
TEST(CommandLine, StampAndFilm) {
    struct Case {
        QStringList arguments;
        Action action;
        QString file;
        // Empty when no stamp is asked for; a bare --stamp yields the default format instead.
        std::optional<QString> stamp;
        QString filmFolder;
        int fps;
    };
    const QString byDefault = QStringLiteral("%Y-%m-%d %H:%M:%S");
    // With "--stamp=a=b" the split is at the first equals sign, which leaves "a=b" as the format.
    // A single dash works for the long name too, as in "-stamp=%{camera}". For a film, file holds
    // the output's name: its ending is accepted in capitals, and the name keeps the case in which
    // it was typed.
    const Case cases[] = {
        {{"--snap"}, Action::Snap, {}, {}, {}, 25},
        {{"--snap", "--stamp"}, Action::Snap, {}, byDefault, {}, 25},
        {{"--snap", "--stamp", "shot.jpg"}, Action::Snap, "shot.jpg", byDefault, {}, 25},
        {{"--snap", "--stamp=%H:%M  Front door", "shot.jpg"},
         Action::Snap,
         "shot.jpg",
         "%H:%M  Front door",
         {},
         25},
        {{"--every", "5", "-stamp=%{camera}"}, Action::Snap, {}, "%{camera}", {}, 25},
        {{"--stamp=a=b", "--snap"}, Action::Snap, {}, "a=b", {}, 25},
        {{"--film", "pictures", "garden.webm"}, Action::Film, "garden.webm", {}, "pictures", 25},
        {{"--film=pictures", "GARDEN.WEBM", "--fps", "10"},
         Action::Film,
         "GARDEN.WEBM",
         {},
         "pictures",
         10},
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, c.action) << what << ": " << line.text.toStdString();
        EXPECT_EQ(line.file, c.file) << what;
        EXPECT_EQ(line.stampFormat, c.stamp) << what;
        EXPECT_EQ(line.filmFolder, c.filmFolder) << what;
        // The rate is 25 wherever --fps is absent, in the Snap rows too, so a value here does not
        // by itself mean that a film was asked for.
        EXPECT_EQ(line.filmFps, c.fps) << what;
    }
}

}  // namespace

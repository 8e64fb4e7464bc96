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

CommandLine Parse(QStringList arguments) {
    arguments.prepend(QStringLiteral("stillframe"));
    return ParseCommandLine(arguments);
}

TEST(CommandLine, WhatEachCommandAsksFor) {
    struct Case {
        QStringList arguments;
        Action action;
        QString file;
        QString camera;
        std::optional<double> every;
        std::optional<long> count;
    };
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
        EXPECT_EQ(line.everySeconds, c.every) << what.toStdString();
        EXPECT_EQ(line.count, c.count) << what.toStdString();
    }
}

TEST(CommandLine, WhatDoesNotFitIsRefusedWithAReason) {
    struct Case {
        QStringList arguments;
        const char* reasonMentions;
    };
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
    };
    for (const Case& c : cases) {
        const CommandLine line = Parse(c.arguments);
        const std::string what = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, Action::Invalid) << what;
        EXPECT_TRUE(line.text.contains(QLatin1String(c.reasonMentions)))
            << what << ": " << line.text.toStdString();
    }
}

TEST(CommandLine, ASeriesRulesAsTyped) {
    const CommandLine line = Parse({"--every", "1h", "--between", "22:00-06:00", "--for", "3d",
                                    "--into", "shots", "--name", "%Y/%m/%d/%H%M.jpg"});
    ASSERT_EQ(line.action, Action::Snap) << line.text.toStdString();
    EXPECT_EQ(line.everySeconds, 3600.0);
    ASSERT_TRUE(line.between);
    EXPECT_EQ(line.between->start, 22 * series::kHour);
    EXPECT_EQ(line.between->end, 6 * series::kHour);
    EXPECT_EQ(line.forMillis, 3 * series::kDay);
    EXPECT_EQ(line.into, "shots");
    EXPECT_EQ(line.name, "%Y/%m/%d/%H%M.jpg");
    // Without a series, -name is the window's (Qt's X11 resource name), as before.
    EXPECT_EQ(Parse({"-name", "cam"}).action, Action::Window);
}

TEST(CommandLine, HelpNamesEveryOptionAndVersionNamesTheProgram) {
    const CommandLine help = Parse({"--help"});
    ASSERT_EQ(help.action, Action::Help);
    for (const char* option : {"--snap", "--every", "--count", "--camera", "--list", "--version",
                               "--between", "--for", "--into", "--name"}) {
        EXPECT_TRUE(help.text.contains(QLatin1String(option))) << option;
    }
    const CommandLine version = Parse({"--version"});
    ASSERT_EQ(version.action, Action::Version);
    EXPECT_TRUE(version.text.startsWith(QCoreApplication::applicationName()));
}

}  // namespace

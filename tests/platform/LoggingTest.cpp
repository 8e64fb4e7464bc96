// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The program's log: the line format users read, one line per entry, levels and the rules that
// turn detail on or an area off.
#include <gtest/gtest.h>

#include <QLoggingCategory>
#include <string>

#include "platform/toolkit/Logging.h"

namespace {

using logging::Area;
using logging::Logger;

// What `log` writes to stderr.
template <class Log>
std::string Written(Log log) {
    ::testing::internal::CaptureStderr();
    // Runs between the start and end of the capture, so loggers built inside the callable are
    // covered too.
    log();
    return ::testing::internal::GetCapturedStderr();
}

class Logging : public ::testing::Test {
protected:
    // Filter rules apply to the whole process, so those set by one test must not carry over into
    // the next.
    void TearDown() override { QLoggingCategory::setFilterRules(QString()); }
};

TEST_F(Logging, ALineNamesTheProgramAndTheSubjectAndStaysOneLine) {
    // A CR LF pair becomes one space, so the two pairs in the message leave two spaces; a lone CR
    // or LF becomes one space as well.
    const struct {
        const char* name;
        Logger logger;
        const char* text;
        const char* expected;
    } cases[] = {
        {"with a subject", Logger(Area::Graph, "preview"), "stopping failed",
         "stillframe: preview: stopping failed\n"},
        {"without one", Logger(Area::Camera), "the camera is back",
         "stillframe: the camera is back\n"},
        {"a message's CR LF ends", Logger(Area::Ui, "message"), "Cannot save.\r\n\r\nTry again.",
         "stillframe: message: Cannot save.  Try again.\n"},
        {"bare line ends", Logger(Area::Export), "one\ntwo\rthree", "stillframe: one two three\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Written([&] { c.logger.Warning("%s", c.text); }), c.expected);
    }
    // Long enough to expose a fixed-size formatting buffer.
    const std::string longText(5000, 'x');
    EXPECT_EQ(Written([&] { Logger(Area::Settings).Warning("%s", longText.c_str()); }),
              "stillframe: " + longText + "\n")
        << "nothing is cut";
}

TEST_F(Logging, DetailShowsOnlyWhenTheRulesTurnItOnAndAnAreaCanBeSilenced) {
    // The loggers share a subject and differ in area, which shows that the rules go by area.
    const Logger graph(Area::Graph, "gst"), camera(Area::Camera, "gst");
    auto everything = [&] {
        graph.Debug("graph detail %d", 1);
        graph.Info("graph news");
        graph.Warning("graph trouble");
        camera.Debug("camera detail");
        camera.Warning("camera trouble");
    };
    // With no rules set by the test, both debug lines are missing while news and warnings appear.
    EXPECT_EQ(Written(everything),
              "stillframe: gst: graph news\nstillframe: gst: graph trouble\n"
              "stillframe: gst: camera trouble\n");

    // The first rule names a level and adds only graph detail; the second names none, so it
    // silences even camera warnings. Loggers that already exist follow the new rules.
    QLoggingCategory::setFilterRules("stillframe.graph.debug=true\nstillframe.camera=false");
    EXPECT_EQ(Written(everything),
              "stillframe: gst: graph detail 1\nstillframe: gst: graph news\n"
              "stillframe: gst: graph trouble\n");
}

}  // namespace

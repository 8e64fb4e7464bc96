// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The stamp's text: strftime's fields, free text in any script, and %{camera}.
#include <gtest/gtest.h>

#include <ctime>

#include "commands/StampText.h"

namespace {

// 2026-03-04 05:06:07 in the local time zone, whatever it is.
std::chrono::system_clock::time_point Taken() {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 4;
    local.tm_hour = 5;
    local.tm_min = 6;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

TEST(StampText, FieldsFreeTextAndTheCamera) {
    struct Case {
        const char* format;
        const char* camera;
        std::string text;
    };
    const Case cases[] = {
        {commands::kDefaultStampFormat, "USB Camera", "2026-03-04 05:06:07"},
        {"%H:%M  Front door", "USB Camera", "05:06  Front door"},
        {"%{camera}", "USB Camera #2", "USB Camera #2"},
        {"%{camera} %Y", "Cam 50% %H", "Cam 50% %H 2026"},
        {"%%{camera} 100%%", "USB Camera", "%{camera} 100%"},
        {"%{camera}%{camera}", "A", "AA"},
        {"%{cam} %d", "USB Camera", "%{cam} 04"},
        {"Καλημέρα %d.%m. Привет مرحبا", "", "Καλημέρα 04.03. Привет مرحبا"},
        {"%{camera}: %H", "Камера", "Камера: 05"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(commands::StampText(QString::fromUtf8(c.format), c.camera, Taken()), c.text)
            << c.format;
    }
}

// Longer than strftime's first buffer: the buffer grows until the text fits.
TEST(StampText, ALongTextIsWhole) {
    const QString format = QStringLiteral("%Y ").repeated(500);
    std::string expected;
    for (int i = 0; i < 500; ++i) expected += "2026 ";
    EXPECT_EQ(commands::StampText(format, "", Taken()), expected);
}

}  // namespace

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// Twips to pixels and back through the toolkit's scale, and OLE colours on the Qt palette.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QPalette>

#include "platform/qt/OleColor.h"
#include "platform/toolkit/PlatformError.h"
#include "platform/toolkit/Twips.h"
#include "tests/doubles/RecordingToolkit.h"

namespace {

TEST(Twips, BecomeWholePixelsHalvesToEven) {
    struct Case {
        double twipsPerPixel;
        double twips;
        std::int32_t pixels;
    };
    const Case cases[] = {
        {15, 4830, 322},
        {15, 3577.5, 238},  // 238.5
        {15, 3622.5, 242},  // 241.5
        {15, 3957.2727, 264},
        {15, -22.5, -2},  // -1.5
        {12, 1446, 120},  // 120.5 at 120 DPI
        // At 78 DPI 3960 twips are 214.5 pixels, which double precision computes a bit above
        // the half (215); the single-precision quotient keeps the half.
        {1440.0 / 78, 3960, 214},
        {1440.0 / 156, 60, 6},
    };
    auto toolkit = fakes::InstallRecordingToolkit();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.twips) + " twips at " + std::to_string(c.twipsPerPixel));
        toolkit->twipsPerPixel = c.twipsPerPixel;
        EXPECT_EQ(toolkit::TwipsToPixelsX(c.twips), c.pixels);
        EXPECT_EQ(toolkit::TwipsToPixelsY(c.twips), c.pixels);
    }
    toolkit->twipsPerPixel = 15;
    EXPECT_DOUBLE_EQ(toolkit::PixelsToTwipsX(322), 4830);
    EXPECT_DOUBLE_EQ(toolkit::PixelsToTwipsY(2), 30);
}

TEST(Twips, TooManyPixelsRaiseOverflowFromTheCaller) {
    fakes::InstallRecordingToolkit();
    try {
        toolkit::TwipsToPixelsY(1e11, "DSPreview");
        ADD_FAILURE() << "no overflow raised";
    } catch (const toolkit::PlatformError& error) {
        EXPECT_EQ(error.Number(), toolkit::kOverflow);
        EXPECT_EQ(error.Source(), "DSPreview");
    }
}

TEST(OleColor, OwnColoursAreBgrAndSystemColoursComeFromThePalette) {
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(toolkit::ColorOf(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(toolkit::ColorOf(0x8000000F), palette.color(QPalette::Button)) << "button face";
    EXPECT_EQ(toolkit::ColorOf(0x80000006), palette.color(QPalette::WindowText)) << "frame";
    EXPECT_EQ(toolkit::ColorOf(0x800000FF), palette.color(QPalette::Button)) << "unknown index";
}

}  // namespace

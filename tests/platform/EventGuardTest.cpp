// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include "platform/quartz/QuartzTypeLib.h"
#include "platform/toolkit/EventGuard.h"
#include "tests/doubles/RecordingToolkit.h"

// Checks what GuardHandler does with a handler that throws and with one that returns. A throw
// leads to one message and an end with 1, both noted by the recording toolkit. PlatformError and
// ComError show their number, while a plain runtime_error shows only its text.
TEST(EventGuard, AnUnexpectedFailureIsShownWithItsNumberAndEndsTheProgram) {
    struct Case {
        std::function<void()> fail;
        const char* shown;
    };
    // The ComError number appears twice, because -2147467259 is the signed 32-bit reading of
    // 0x80004005.
    const Case cases[] = {
        {[] { throw toolkit::PlatformError(toolkit::kOverflow, "DSPreview", "Overflow"); },
         "Run-time error '6':\r\n\r\nOverflow"},
        {[] { throw QuartzTypeLib::ComError(QuartzTypeLib::E_FAIL, "gst", "no frame yet"); },
         "Run-time error '-2147467259 (80004005)':\r\n\r\nno frame yet"},
        {[] { throw std::runtime_error("disk on fire"); }, "Run-time error:\r\n\r\ndisk on fire"},
    };
    for (const Case& c : cases) {
        auto toolkit = fakes::InstallRecordingToolkit();
        toolkit::GuardHandler(c.fail);
        ASSERT_EQ(toolkit->messages.size(), 1u);
        EXPECT_EQ(toolkit->messages[0].text, c.shown);
        EXPECT_EQ(toolkit->endedWith, 1);
    }
}

TEST(EventGuard, AHandlerThatSucceedsShowsNothing) {
    auto toolkit = fakes::InstallRecordingToolkit();
    bool ran = false;
    toolkit::GuardHandler([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(toolkit->messages.empty());
    // The recorder reads -1 as long as nothing has ended the program.
    EXPECT_EQ(toolkit->endedWith, -1);
}

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

// The one UTF-8/UTF-16 pair: valid text converts both ways unchanged; each side refuses what is
// not a valid encoding of its own.
#include <gtest/gtest.h>

#include <optional>

#include "platform/toolkit/Utf.h"

namespace {

struct UtfCase {
    const char* what;
    std::optional<std::string> utf8;      // nullopt: the UTF-16 side has no UTF-8 form
    std::optional<std::u16string> utf16;  // nullopt: the UTF-8 side has no UTF-16 form
};

const UtfCase kCases[] = {
    {"Empty", "", u""},
    {"ASCIIPath", "/tmp/capture 1.jpg", u"/tmp/capture 1.jpg"},
    {"TwoByteLetters", "Cam\xC3\xA9ra", u"Cam\u00E9ra"},
    {"ThreeByteSign", "\xE2\x82\xAC", u"\u20AC"},
    {"FourByteCharacterAsASurrogatePair", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"HighestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},

    {"AContinuationByteAlone", "bad\x80", std::nullopt},
    {"ASequenceCutAtTheEnd", "bad\xC3", std::nullopt},
    {"ASequenceCutByALetter", "bad\xC3(", std::nullopt},
    {"AnOverlongSlash", "\xC0\xAF", std::nullopt},
    {"AnOverlongThreeByteForm", "\xE0\x80\xAF", std::nullopt},
    {"AnEncodedSurrogate", "\xED\xA0\x80", std::nullopt},
    {"BeyondU10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    {"AFiveByteLead", "\xF8\x88\x80\x80\x80", std::nullopt},

    {"AHighSurrogateAtTheEnd", std::nullopt, std::u16string(u"/x") + char16_t(0xD800)},
    {"AHighSurrogateBeforeALetter", std::nullopt, std::u16string(u"/") + char16_t(0xD800) + u"x"},
    {"ALowSurrogateAlone", std::nullopt, std::u16string(u"/") + char16_t(0xDC00)},
};

class Utf : public ::testing::TestWithParam<UtfCase> {};

TEST_P(Utf, ConvertsValidTextBothWaysAndRefusesTheRest) {
    const UtfCase& c = GetParam();
    if (c.utf8) {
        EXPECT_EQ(toolkit::Utf8ToUtf16(*c.utf8), c.utf16);
    }
    if (c.utf16) {
        EXPECT_EQ(toolkit::Utf16ToUtf8(*c.utf16), c.utf8);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Utf, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace

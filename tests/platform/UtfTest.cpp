// The one UTF-8/UTF-16 pair: valid text converts both ways unchanged; each side refuses what is
// not a valid encoding of its own.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>

#include "platform/toolkit/Utf.h"

namespace {

struct UtfCase {
    const char* what;
    std::optional<std::string> utf8;      // nullopt: the UTF-16 side has no UTF-8 form
    std::optional<std::u16string> utf16;  // nullopt: the UTF-8 side has no UTF-16 form
};

const UtfCase kCases[] = {
    {"empty", "", u""},
    {"ASCII path", "/tmp/capture 1.jpg", u"/tmp/capture 1.jpg"},
    {"two-byte letters", "Cam\xC3\xA9ra", u"Cam\u00E9ra"},
    {"three-byte sign", "\xE2\x82\xAC", u"\u20AC"},
    {"four-byte character as a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
    {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},

    {"a continuation byte alone", "bad\x80", std::nullopt},
    {"a sequence cut at the end", "bad\xC3", std::nullopt},
    {"a sequence cut by a letter", "bad\xC3(", std::nullopt},
    {"an overlong slash", "\xC0\xAF", std::nullopt},
    {"an overlong three-byte form", "\xE0\x80\xAF", std::nullopt},
    {"an encoded surrogate", "\xED\xA0\x80", std::nullopt},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
    {"a five-byte lead", "\xF8\x88\x80\x80\x80", std::nullopt},

    {"a high surrogate at the end", std::nullopt, std::u16string(u"/x") + char16_t(0xD800)},
    {"a high surrogate before a letter", std::nullopt,
     std::u16string(u"/") + char16_t(0xD800) + u"x"},
    {"a low surrogate alone", std::nullopt, std::u16string(u"/") + char16_t(0xDC00)},
};

class Utf : public ::testing::TestWithParam<UtfCase> {};

TEST_P(Utf, ConvertsValidTextBothWaysAndRefusesTheRest) {
    const UtfCase& c = GetParam();
    if (c.utf8) EXPECT_EQ(toolkit::Utf8ToUtf16(*c.utf8), c.utf16);
    if (c.utf16) EXPECT_EQ(toolkit::Utf16ToUtf8(*c.utf16), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

}  // namespace

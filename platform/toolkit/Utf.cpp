// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/Utf.h"

namespace toolkit {

namespace {

// Converts by decoding one code point at a time and encoding it again in the other form. The first
// invalid sequence ends the conversion with nullopt, dropping what was built so far, while empty
// input gives an empty string. AppendUtf8 checks nothing itself and relies on Utf16ToUtf8 to pass
// only valid code points.
bool IsSurrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view text) {
    std::u16string wide;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80           ? 0
                          : (lead >> 5) == 0x6  ? 1
                          : (lead >> 4) == 0xE  ? 2
                          : (lead >> 3) == 0x1E ? 3
                                                : -1;
        // Refuses a byte that cannot lead and a sequence cut by the end of the text, so the loop
        // below stays within bounds.
        if (extra < 0 || i + extra >= text.size()) return std::nullopt;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes.
        char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = c << 6 | (next & 0x3F);
        }
        // The shortest form only: an overlong one could hide a '/' or a NUL.
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        // For example, C0 AF decodes to 0x2F, below the 0x80 that two bytes must reach.
        if (c < kSmallest[extra] || c > 0x10FFFF || IsSurrogate(c)) return std::nullopt;
        if (c >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten DE00.
            wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            wide += static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    return wide;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF)
                return std::nullopt;
            // Reverses the split above, and the increment steps over the low half so that the loop
            // does not meet it as unpaired.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (IsSurrogate(c)) {
            return std::nullopt;
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace toolkit

// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Text between UTF-8, the program's encoding (and the locale's on Linux), and UTF-16, the wide
// strings of the platform interfaces that take them (the JPEG writer's file name). Each refuses
// what is not a valid encoding instead of guessing: a byte sequence that is cut, overlong,
// beyond U+10FFFF or encodes a surrogate; an unpaired UTF-16 surrogate.

#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
std::optional<std::string> Utf16ToUtf8(std::u16string_view text);

}  // namespace toolkit

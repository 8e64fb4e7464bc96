// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// The EXIF block of a JPEG file, made with libexif from an image's text property items: the
// payload of an APP1 marker ("Exif\0\0", then a TIFF structure). Any thread.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gdiplus {

// The block holding `asciiTags` (EXIF tag id -> text, without its terminating NUL), each in its
// own directory: DateTimeOriginal in the EXIF directory, the others in the image's (IFD0).
// Big-endian ("MM"), as cameras commonly write it. Empty for no tags, or when libexif could
// not make it.
std::vector<std::uint8_t> ExifBlock(const std::map<std::uint32_t, std::string>& asciiTags);

// The most an APP1 marker carries (its 16-bit length counts itself).
constexpr std::size_t kMaxExifBlock = 65533;

}  // namespace gdiplus

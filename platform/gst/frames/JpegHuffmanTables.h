// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// Motion-JPEG cameras often send frames without Huffman tables (no DHT segment): the USB video
// class leaves them to the typical tables every baseline encoder knows, which libjpeg and FFmpeg
// assume, while browsers and some other decoders then refuse the frame. A frame passed on to
// such programs gets the standard tables inserted before its scan; the coded data is untouched.
// Plain functions, any thread.

#include <cstdint>
#include <span>
#include <vector>

namespace gstplatform {

// Whether the frame defines Huffman tables before its first scan. A frame whose markers cannot
// be followed to a scan counts as having them: nothing is inserted into what is not understood.
bool HasHuffmanTables(std::span<const std::uint8_t> jpeg);

// The standard tables as one DHT segment (marker included): luminance DC and AC as tables 0,
// chrominance DC and AC as tables 1, as a baseline JPEG of three components uses them.
std::span<const std::uint8_t> StandardHuffmanSegment();

// `jpeg` into `out` (replacing what it held, keeping its memory), with the standard tables
// inserted before the first scan when HasHuffmanTables is false.
void CopyWithHuffmanTables(std::span<const std::uint8_t> jpeg, std::vector<std::uint8_t>& out);

}  // namespace gstplatform

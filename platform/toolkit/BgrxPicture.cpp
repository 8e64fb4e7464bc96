// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/toolkit/BgrxPicture.h"

#include <climits>
#include <new>

namespace toolkit {

std::shared_ptr<BgrxPicture> BgrxPicture::Make(int width, int height) {
    // A row's byte count must fit an int: the toolkit's images count bytes per line in one.
    if (width <= 0 || height <= 0 || width > INT_MAX / 4) return nullptr;
    const std::size_t bytes = std::size_t(width) * 4 * std::size_t(height);
    std::unique_ptr<std::uint8_t[]> bits(new (std::nothrow) std::uint8_t[bytes]);
    if (!bits) return nullptr;
    return std::shared_ptr<BgrxPicture>(new BgrxPicture(width, height, std::move(bits)));
}

}  // namespace toolkit

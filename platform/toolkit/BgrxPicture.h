// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once
// A picture for the screen in memory of its own: rows of 32-bit pixels in the byte order B, G, R,
// X (X unused), top row first. Its maker fills it while it holds the only reference, then shares
// it read-only: whoever holds a reference may read it from any thread, and the memory goes with
// the last reference. The video renderer makes them on its streaming thread; the window toolkit
// shows them as they are, without a copy.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace toolkit {

class BgrxPicture {
public:
    // A picture of `width` x `height` pixels whose contents are undefined; null when a side is not
    // positive or there is no memory for it.
    static std::shared_ptr<BgrxPicture> Make(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bytes from the start of one row to the start of the next.
    std::ptrdiff_t Stride() const { return stride_; }
    const std::uint8_t* Bits() const { return bits_.get(); }
    // For the maker, while nobody else holds the picture.
    std::uint8_t* Bits() { return bits_.get(); }

private:
    BgrxPicture(int width, int height, std::unique_ptr<std::uint8_t[]> bits)
        : width_(width),
          height_(height),
          stride_(std::ptrdiff_t(width) * 4),
          bits_(std::move(bits)) {}

    int width_, height_;
    std::ptrdiff_t stride_;
    std::unique_ptr<std::uint8_t[]> bits_;
};

// A picture once it is shared.
using SharedBgrxPicture = std::shared_ptr<const BgrxPicture>;

}  // namespace toolkit

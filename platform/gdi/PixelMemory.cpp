// SPDX-FileCopyrightText: 2026 Stillframe developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/gdi/PixelMemory.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace gdi {

namespace {

// Two blocks: the picture on show and the one being made. Small blocks are left to malloc,
// which keeps them in its heap anyway.
constexpr int kKeptBlocks = 2;
constexpr std::size_t kSmallestKept = 256 * 1024;
constexpr std::size_t kLargestKept = 64 * 1024 * 1024;

struct KeptBlock {
    std::uint8_t* memory = nullptr;
    std::size_t bytes = 0;
};

struct Keeper {
    std::mutex mutex;
    KeptBlock blocks[kKeptBlocks];
    int next = 0;  // the slot to replace next: the oldest
};

Keeper& Kept() {
    // Never destroyed: sections may still be freed while the program exits.
    static Keeper* keeper = new Keeper;
    return *keeper;
}

std::uint8_t* TakeKept(std::size_t bytes) {
    Keeper& keeper = Kept();
    std::lock_guard lock(keeper.mutex);
    for (KeptBlock& block : keeper.blocks)
        if (block.memory && block.bytes == bytes) return std::exchange(block.memory, nullptr);
    return nullptr;
}

}  // namespace

void PixelMemoryReturn::operator()(std::uint8_t* memory) const {
    if (!memory) return;
    if (bytes < kSmallestKept || bytes > kLargestKept) {
        std::free(memory);
        return;
    }
    std::uint8_t* replaced;
    {
        Keeper& keeper = Kept();
        std::lock_guard lock(keeper.mutex);
        KeptBlock* slot = nullptr;
        for (KeptBlock& block : keeper.blocks)
            if (!block.memory) slot = &block;
        if (!slot) {
            slot = &keeper.blocks[keeper.next];
            keeper.next = (keeper.next + 1) % kKeptBlocks;
        }
        replaced = std::exchange(slot->memory, memory);
        slot->bytes = bytes;
    }
    std::free(replaced);
}

PixelMemory AllocatePixelMemory(std::size_t bytes, Fill fill) {
    if (std::uint8_t* kept = TakeKept(bytes)) {
        if (fill == Fill::Zeroed) std::memset(kept, 0, bytes);
        return PixelMemory(kept, {bytes});
    }
    // calloc: zeroed like the system's section memory, and large blocks come from fresh pages
    // without a pass that writes zeros.
    return PixelMemory(static_cast<std::uint8_t*>(std::calloc(bytes, 1)), {bytes});
}

}  // namespace gdi

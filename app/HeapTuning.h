#pragma once
// Process-wide allocator settings for frame-sized buffers. Call once, first thing in main().

namespace app {

// A snapshot allocates frame-sized buffers (8 MB at 1920 x 1080). Left to glibc they are mapped
// and unmapped each time, and touching fresh pages costs tens of milliseconds on some virtual
// machines; kept in the heap, the next snapshot reuses them.
void KeepFrameBuffersInHeap();

}  // namespace app

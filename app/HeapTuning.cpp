/*
 * Passes glibc's malloc two thresholds: 256 MB for mapping, 512 MB for trimming.
 */
#include "app/HeapTuning.h"

#include <malloc.h>

namespace app {

void KeepFrameBuffersInHeap() {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
}

}  // namespace app

/*
 * Fixes two glibc malloc thresholds, which also turns off their automatic adjustment.
 */
#include "core/allocator_tuning.h"

#include <malloc.h>

namespace tallowbox {

void reuse_large_blocks() {
    constexpr int kMappedFrom = 32 << 20;
    constexpr int kKeptFree = 64 << 20;
    mallopt(M_MMAP_THRESHOLD, kMappedFrom);
    mallopt(M_TRIM_THRESHOLD, kKeptFree);
}

}  // namespace tallowbox

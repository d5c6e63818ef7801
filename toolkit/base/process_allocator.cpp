/*
 * Raises two glibc malloc thresholds; with other C libraries the call does nothing.
 */
#include "toolkit/base/process_allocator.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tk {

void configureProcessAllocator() {
#if defined(__GLIBC__)
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
#endif
}

}  // namespace tk

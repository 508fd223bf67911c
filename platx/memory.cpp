/*
 * Tunes how glibc's allocator returns memory to the system; with other libraries both calls do
 * nothing.
 */
#include "platx/memory.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platx {

void give_back_free_memory() {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

// The setting takes an int, so larger limits are cut to INT_MAX.
void map_large_blocks(std::size_t bytes) {
#if defined(__GLIBC__)
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes, INT_MAX)));
#else
  (void)bytes;
#endif
}

}  // namespace platx

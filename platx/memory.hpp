#pragma once
// Memory the allocator holds but no longer uses, given back to the system.

#include <cstddef>

namespace platx {

// Returns the free pages of every allocator arena to the system (glibc's malloc_trim); does
// nothing where the allocator offers no such call. Takes a few milliseconds on a large heap.
void give_back_free_memory();

// Blocks of at least `bytes` get pages of their own, which go back to the system as soon as
// they are freed (glibc otherwise raises this limit after each large free, up to 32 MB, and
// keeps such blocks in its arenas); nothing where the allocator has no such setting.
void map_large_blocks(std::size_t bytes);

}  // namespace platx

#pragma once
// Memory the allocator holds but no longer uses, given back to the system.

namespace platx {

// Returns the free pages of every allocator arena to the system (glibc's malloc_trim); does
// nothing where the allocator offers no such call. Takes a few milliseconds on a large heap.
void give_back_free_memory();

}  // namespace platx

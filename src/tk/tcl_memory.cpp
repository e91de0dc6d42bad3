#include "tk/tcl_memory.h"

#include <malloc.h>

#include <cstdlib>

// Tcl_Alloc, Tcl_Free and Tcl_Realloc (ckalloc and friends, for Tcl and Tk
// alike) call these three through libtcl's procedure linkage table, so the
// definitions in our executable take the place of Tcl's threaded allocator
// for the whole process, from its first allocation on. Every block Tcl
// allocates this way it also frees or reallocates this way; its Tcl_Obj
// cells keep Tcl's own cache, which holds only objects alive at once.
extern "C" {

[[gnu::used, gnu::visibility("default")]] char* TclpAlloc(unsigned int size) {
  return static_cast<char*>(std::malloc(size));
}

[[gnu::used, gnu::visibility("default")]] void TclpFree(char* block) { std::free(block); }

[[gnu::used, gnu::visibility("default")]] char* TclpRealloc(char* block, unsigned int size) {
  return static_cast<char*>(std::realloc(block, size));
}
}

namespace brelquin::tk {

void give_back_freed_memory() { ::malloc_trim(0); }

}  // namespace brelquin::tk

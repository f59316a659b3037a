#include "freed_memory.h"

// Any header of the C library says whether it is the GNU one.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__)
// Blocks below this come from the heap and go back to it when freed.
const int largestHeapBlock = 32 * 1024 * 1024;
// The heap's top is given back only when this much of it lies free.
const int largestFreeTop = 256 * 1024 * 1024;
#endif

}  // namespace

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, largestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, largestFreeTop);
#endif
}

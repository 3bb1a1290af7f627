#include "Platform/Posix/HeapPolicy.h"

#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapPolicy {
void giveBackLargeBlocks()
{
#if defined(__GLIBC__)
    // Setting the threshold also turns off its adjustment (and that of the trim threshold).
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}
} // namespace HeapPolicy

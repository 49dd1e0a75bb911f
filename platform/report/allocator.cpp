// The C allocator's thresholds for report production (see allocator.h).
#include "allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace report {

void tuneAllocator()
{
#if defined(__GLIBC__)
    static const bool done = [] {
        // Blocks below 32 MiB come from the heap (a fixed threshold also stops glibc's own
        // adjustment); up to 64 MiB freed at the heap's top stays for the next block, and the
        // heap grows 8 MiB at a time.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
        mallopt(M_TOP_PAD, 8 * 1024 * 1024);
        return true;
    }();
    (void)done;
#endif
}

} // namespace report

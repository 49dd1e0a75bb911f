#pragma once
// The C allocator set for report production: a run allocates and frees many blocks of a few
// hundred KiB (page buffers, compressed PDF streams, client data set rows). glibc's defaults
// give each such block to the system and take it back (mmap/munmap, heap trimming), and the
// pages are faulted in again each time.

namespace report {

// Keeps freed memory in the process up to a bound instead of returning it at once. Once per
// process; later calls do nothing. No effect with an allocator other than glibc's.
void tuneAllocator();

} // namespace report

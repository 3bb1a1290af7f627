#pragma once

// How the C library's allocator treats large blocks in this process.
namespace HeapPolicy {
// Keeps every block of 1 MiB or more in a mapping of its own, given back to the system when it is freed.
// glibc otherwise raises that threshold to the largest block freed so far, after which the large short-lived
// blocks of a long run (the history's list copied while a save or the palette still holds the old one, a file
// read whole) come from the heap, and the pages they leave there stay with the process. Smaller blocks, such
// as a list view's rows, stay in the heap, where they are used again without new pages. Call first in main.
void giveBackLargeBlocks();
} // namespace HeapPolicy

// Memory of the host: how much is free, and the page size of a program's heap.
#pragma once

namespace plat {

// Bytes of memory available to a new allocation without swapping (the kernel's estimate);
// -1 when it cannot be told.
long long availableMemory();

// For a program that builds tables of a hundred megabytes and more, called first thing in
// main. Where the kernel gives huge pages only to memory that asks for them, the heap is
// made to ask: every allocation comes from the one heap (no mappings of their own), the heap
// grows by a large reserve of address space at once, and that reserve asks for 2 MB pages:
// far fewer page faults and address translation misses. The reserve is address space only;
// memory is taken as it is used. MIRN_LARGE_PAGES=0 turns it off.
void preferLargePages();

}  // namespace plat

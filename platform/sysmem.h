// Memory of the host: how much is free, and the page size of a program's heap.
#pragma once

namespace plat {

// Bytes of memory available to a new allocation without swapping (the kernel's estimate);
// -1 when it cannot be told.
long long availableMemory();

// For a program that builds tables of a hundred megabytes and more, called first thing in
// main with main's argv. Where the kernel gives huge pages only to memory that asks for them,
// the C library's allocator asks only when told so at program start; the program is then
// started once more, in place, with that setting, and its heap takes 2 MB pages: far fewer
// page faults and address translation misses. The setting is taken away again in the new
// start, so programs it starts do not inherit it. Returns when nothing is to be done or the
// new start is not possible (the program then runs as it is). MIRN_LARGE_PAGES=0 turns it off.
void preferLargePages(char** argv);

}  // namespace plat

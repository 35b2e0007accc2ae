// Memory figures of the host, for programs that show how much memory is free.
#pragma once

namespace plat {

// Bytes of memory available to a new allocation without swapping (the kernel's estimate);
// -1 when it cannot be told.
long long availableMemory();

}  // namespace plat

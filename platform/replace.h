// Replacing a whole file in one step: the one place where a file is put over an existing
// name (renameFile never does that, as in DOS). Used for files rewritten whole, so that a
// failed write never leaves the old contents half replaced.
#pragma once
#include <string_view>

namespace plat {

// Puts the file `from` in the place of `to` (both DOS paths, in the same folder or at least
// on the same drive). An existing `to` is replaced atomically and its access mode is kept;
// a missing `to` is simply created. Returns a DOS result code (0 on success).
int replaceFile(std::string_view from, std::string_view to);

}  // namespace plat

// Where a program's own files live. In a program folder the user can write, everything stays
// there. In one the user cannot write (an install for several users), MIRN.CFG lives in the
// user's configuration folder ($XDG_CONFIG_HOME/mirn, else ~/.config/mirn) and the run-time
// files (swap file, load script, hand-off files) in a private per-user folder
// ($XDG_RUNTIME_DIR/mirn, else /tmp/mirn-UID), which must be a folder of the user's own with
// mode 700. Every program asks here, so they all agree.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// A folder for the program's files, in DOS form with a trailing backslash; when none can be
// used, `dir` is empty and `problem` says why.
struct StateFolder {
    std::string dir;
    std::string problem;
};

// True when a file can be created in the host folder (tried, not guessed from mode bits, so
// that a read-only mount or a process without override rights answers truly). A folder that
// does not exist counts as writable: using it then fails the way it always did.
bool hostFolderWritable(const std::string& hostDir);

// The folder for the run-time files of a program whose folder is `programDir` (DOS form).
StateFolder stateDirectory(std::string_view programDir);
// The folder for the configuration file of a program whose folder is `programDir`.
StateFolder configHome(std::string_view programDir);

}  // namespace plat

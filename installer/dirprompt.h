// The directory question: a label, an initial directory, an optional file the directory must
// hold, and whether the directory (or the file, later) may be created.
#pragma once
#include <string>
#include <string_view>

#include "installer/session.h"

namespace mirnin {

struct DirectoryQuestion {
    std::string label;          // "MIRN", "ACAD.PGP", "ACAD.LSP"
    std::string initial;
    std::string requiredFile;   // "" when none
    bool mayCreateDir = false;
    bool mayCreateFile = false;
};

// Asks until a directory is accepted; returns its full DOS path. Quit ends the installer.
// The start drive and directory are current again when it returns.
std::string directoryPrompt(Session& session, const DirectoryQuestion& question);

}  // namespace mirnin

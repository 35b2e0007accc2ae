// The settings of a check: from the command line and from a project's `.mirn` file, which
// holds the same options, one a line. Shared by `mirn check` and the language server.
#pragma once
#include <array>
#include <span>
#include <string>
#include <vector>

#include "mirn/messages.h"

namespace mirn {

enum class Format { Text, Json, Sarif };

struct Settings {
    std::vector<std::string> paths;            // files and folders to check
    std::vector<std::string> includePath;      // --acad, else $ACAD
    std::vector<std::string> externalLists;    // --external, in order
    // By kind - 1: the kinds --select named (the last one given; all without it) and those
    // any --ignore named. A kind is reported when it is selected and not ignored.
    std::array<bool, kKindCount> selected{}, ignored{};
    Format format = Format::Text;
    bool help = false;

    Settings() { selected.fill(true); }
    bool reports(WarningKind k) const {
        const auto i = static_cast<size_t>(k) - 1;
        return selected[i] && !ignored[i];
    }
};

// Applies options to settings; relative paths given as option values (--acad, --external)
// are taken from baseDir ("" : the current folder). Paths to check are taken only when
// pathsAllowed. Returns "" on success, else the usage error.
std::string applyOptions(std::span<const std::string> args, const std::string& baseDir,
                         bool pathsAllowed, Settings& settings);

// The `.mirn` file that governs a path: in its folder (a file's own folder) or the nearest
// parent, up to the repository root (a folder holding .git) or the file system's root. ""
// when there is none.
std::string findProjectFile(const std::string& path);

// Reads a project file's options into settings: one option a line, with its value after a
// blank or '='; empty lines and lines beginning with '#' are skipped. Returns "" or the error
// (with the file and line).
std::string readProjectFile(const std::string& file, Settings& settings);

// Folders separated by ':' (or ';' as DOS wrote ACAD), empty parts dropped.
std::vector<std::string> splitFolders(std::string_view text);

}  // namespace mirn

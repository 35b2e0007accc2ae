// Copying the distribution files from the start directory into the program directory.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "installer/session.h"

namespace mirnin {

// Copy error numbers.
namespace copyError {
inline constexpr int None = 0, SourceOpen = 1, TargetCreate = 2, Read = 3, Write = 4,
    SourceTime = 5, TargetTime = 6, TargetClose = 7;
}

// Copies one file through a 16385-byte buffer, keeping date, time, attributes and access mode.
// An incomplete target (read or write error) is deleted. A source and target that are one
// file are refused (2), since the copy would destroy it.
int copyOneFile(std::string_view source, std::string_view target);

inline constexpr std::array<std::string_view, 6> kProgramFiles{
    "MIRNAN.EXE", "MIRNCK.EXE", "MIRNIN.EXE", "MIRNSU.EXE", "MIRNWB.EXE", "MIRNWB.PIF"};
// Documentation files copied when they are present.
inline constexpr std::array<std::string_view, 4> kDocFiles{"MIRN.DOC", "README.DOC",
                                                           "INSTALL.DOC", "HISTORY.DOC"};

// Deletes an old MIRN.EXE, shows the file list at column 67 and copies the files; a failure
// ends the installer with its file error or copy error.
void copyDistribution(Session& session, const std::string& programDir);

}  // namespace mirnin

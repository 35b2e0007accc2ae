// From an expanded command template to the command its child receives, built once: an
// argument vector for a program started directly, or a line for the command interpreter in
// which every file name is quoted. Nothing downstream splits, translates or requotes them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "workbench/template.h"

namespace wb {

// The arguments of a program started directly (the words after the program): a word that is
// an absolute DOS path (C:\...) as a whole is its host path; otherwise typed text stays as
// typed and a file name becomes its host path. A file name is never split, whatever it holds.
std::vector<std::string> programArguments(const std::vector<TemplateWord>& words);

// The line the command interpreter reads, with its gaps as in the template: the program word
// is the host path of the program the DOS view finds (quoted), or as typed (a command built
// into the shell); a word that is an absolute DOS path as a whole is its host path, quoted;
// in any other word typed text stays as typed (pipes and options work) and each file name is
// its host path, quoted, so that nothing in a name can run anything. askPosition receives the
// place of the "?" in the line when the template had one.
std::string interpreterLine(const ExpandedTemplate& expanded, size_t* askPosition = nullptr);

// A command line the user edited for a program started directly: words at blanks, each that
// is an absolute DOS path translated to its host path.
std::vector<std::string> typedArguments(std::string_view parameters);

}  // namespace wb

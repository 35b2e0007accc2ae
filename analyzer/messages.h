// Every text the analyzer shows of its own: the banner, the usage lines, the messages of the
// error path and the I/O retry prompt.
#pragma once
#include <string>

#include "analyzer/host.h"
#include "common/product.h"

namespace analyzer {

inline constexpr const char* kVersionNumber = "2.11";

// The usage message written to standard output after a wrong argument list.
std::string usageText();
// What --help says.
extern const product::ProgramInfo kProgramInfo;

// The message of an error kind; "" for a kind without one (an abort at a prompt). k is the
// line buffer size in KB, shown by the line-length and line-buffer messages.
std::string failMessage(FailKind kind, int k);

// The retry prompt for a failed output operation: "Printer Not Ready error.  Retry or Abort:
// [R/a] " and the like, by DOS result code.
std::string ioErrorKind(int dosCode);
std::string retryPrompt(int dosCode);

// The page header title: "MIRN (tm) v2.11 (" + notice + ")".
std::string pageTitle();

}  // namespace analyzer

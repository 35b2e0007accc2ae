/*
 * Builds every text the analyzer shows: the usage text and --help info, one message per failure
 * kind with the line-buffer size filled in, the I/O retry prompt made from a DOS result code, and
 * the page header title. retryPrompt goes through ioErrorKind, which folds several DOS codes into
 * shared wordings and falls back to the platform's own error text for every other code. pageTitle
 * unscrambles the notice at each call and joins it with the version number.
 */
#include "analyzer/messages.h"

#include "common/product.h"
#include "platform/dos.h"

namespace analyzer {

// The leading "\n\n" puts two empty lines between whatever the console already shows and the
// banner line.
std::string usageText() {
    return "\n\n" + product::bannerLine() + "\n" +
           "MIRNAN is not a stand-alone program. It must be executed by MIRNWB\n\n";
}

const product::ProgramInfo kProgramInfo{
    "FILE WIDTH LENGTH MARGINS MARGINS OPTIONS REPORT",
    "The MIRN program analyzer. It is not a stand-alone program: the workbench MIRNWB\n"
    "starts it with these seven arguments when you analyze a LISP file.\n"};

// k is formatted once up front, though only LineTooLong and NoLineBuffer use it: k = 4 gives "Line
// too long, 4K is maximum line size.  Press any key."
std::string failMessage(FailKind kind, int k) {
    const std::string ks = std::to_string(k);
    switch (kind) {
        case FailKind::FileNotFound: return "File not found.  Press any key.";
        case FailKind::LineTooLong:
            return "Line too long, " + ks + "K is maximum line size.  Press any key.";
        case FailKind::ReadError: return "Error reading file.  Press any key.";
        case FailKind::OutOfMemory: return "Insufficient memory to analyze program.  Press any key.";
        case FailKind::WriteError: return "Error writing file.  Press any key.";
        case FailKind::UserAbort: return "Analysis aborted by user.  Press any key.";
        case FailKind::CloseError: return "Error closing file.  Press any key.";
        case FailKind::NoLineBuffer:
            return "Insufficient memory for " + ks + "K line buffer.  Press any key.";
        case FailKind::DiskFull: return "Disk Full Error.  Press any key.";
        case FailKind::Internal: return "Unexpected program error.  Press any key.";
        // Both kinds leave the switch and reach the final return of "", the value callers get for
        // a kind that has no message.
        case FailKind::None:
        case FailKind::AbortAtPrompt: break;
    }
    return "";
}

// Write-protected and drive-not-ready share one wording, as do device write fault and hardware
// failure; any other code takes the platform's own text.
std::string ioErrorKind(int dosCode) {
    switch (dosCode) {
        case plat::dosError::WriteProtected:
        case plat::dosError::DriveNotReady: return "Disk Not Ready";
        case plat::dosError::PrinterNotReady: return "Printer Not Ready";
        case plat::dosError::DeviceWriteFault:
        case plat::dosError::HardwareFailure: return "Device Not Ready";
        default: return plat::dosErrorText(dosCode);
    }
}

std::string retryPrompt(int dosCode) {
    return ioErrorKind(dosCode) + " error.  Retry or Abort: [R/a] ";
}

namespace {
// The notice of the page header is kept scrambled in the program file, so that it is not a
// plain string to be patched; each byte is XORed with its position and 0x5A.
constexpr unsigned char kScrambledNotice[] = {
    0x09, 0x2F, 0x39, 0x2D, 0x37, 0x3C, 0x7C, 0x11, 0x1B, 0x00, 0x00, 0x71, 0x3F, 0x39, 0x27, 0x25, 0x2F, 0x28, 0x3C, 0x20, 0x21, 0x21,
};
}  // namespace

// Undoes the scrambling byte by byte: XOR is its own inverse, so XORing each stored byte again
// with 0x5A and its index restores it.
std::string pageTitle() {
    std::string notice;
    for (size_t i = 0; i < sizeof kScrambledNotice; ++i)
        notice += static_cast<char>(kScrambledNotice[i] ^ 0x5A ^ static_cast<unsigned char>(i));
    return std::string("MIRN (tm) v") + kVersionNumber + " (" + notice + ")";
}

}  // namespace analyzer

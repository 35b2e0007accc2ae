/*
 * Builds the argument lines for the checker and the analyzer and handles the small files exchanged
 * with them. Both lines begin with the LISP file and carry the option string from
 * buildOptionString. The analyzer line adds page size, margins packed two to a number, and the
 * report target, and each finished line goes through plat::cut. writePrinterCodes and readEditLine
 * find the same state folder through plat::stateDirectory.
 */
#include "workbench/argline.h"

#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/statedirs.h"
#include "platform/textlines.h"

namespace wb {

std::string buildOptionString(const common::Configuration& cfg, bool appendReport,
                              bool mouseActive) {
    // In 1-based positions, 1–7 and 12–20 are flags, 8 is the page-break character, 9 the
    // destination digit, and 10 and 11 the tab and buffer digits; position 13 is never changed.
    std::string o = "0000000L121000000000";
    auto flag = [&](int position, bool on) {
        // flag only ever sets a '1' and converts the 1-based position to an index; an option that
        // is off keeps the template's '0'.
        if (on) o[position - 1] = '1';
    };
    flag(1, cfg.xrefReserved);
    flag(2, cfg.asciiLines);
    flag(3, cfg.programListing);
    flag(4, cfg.doubleSpace);
    flag(5, cfg.monoColors);
    flag(6, cfg.hardFormFeeds);
    flag(7, appendReport);
    o[7] = cfg.pageBreaks;
    const std::string& d = cfg.destination;
    // FILE 2, PRINTER 3, BROWSER 4, EDITOR 5; any other destination, such as SCREEN, gives 1.
    o[8] = d == "FILE" ? '2' : d == "PRINTER" ? '3' : d == "BROWSER" ? '4' : d == "EDITOR" ? '5' : '1';
    // Adding to '0' gives a single digit only for values 0 to 9.
    o[9] = static_cast<char>('0' + cfg.tabExpansion);
    o[10] = static_cast<char>('0' + cfg.readBufferSize);
    flag(12, mouseActive);
    flag(14, cfg.fileHierarchy);
    flag(15, cfg.callHierarchy);
    flag(16, cfg.xrefFunctions);
    flag(17, cfg.xrefSymbols);
    flag(18, cfg.pauseAnalyzer);
    flag(19, cfg.lineMode4350);
    flag(20, cfg.resistorColors);
    return o;
}

namespace {

// What precedes the last backslash, the way the target rule compares directories.
std::string_view directoryOf(std::string_view path) {
    // "C:\LISP\A.LSP" gives "C:\LISP". A name with no backslash gives empty, so CON or LPT1 never
    // match a directory.
    size_t sep = path.find_last_of('\\');
    return sep == std::string_view::npos ? std::string_view() : path.substr(0, sep);
}

}  // namespace

std::string reportTargetArgument(std::string_view reportFile, std::string_view lastFile) {
    std::string_view reportDir = directoryOf(reportFile);
    // Report "C:\LISP\A.RPT" with LISP file "C:\LISP\A.LSP" gives "+\A.RPT". An empty report
    // directory never matches.
    if (!reportDir.empty() && reportDir == directoryOf(lastFile))
        return "+\\" + plat::justFileName(reportFile);
    return std::string(reportFile);
}

std::string checkerArguments(const Session& s) {
    return plat::cut(s.cfg.lastFile + ' ' +
                     buildOptionString(s.cfg, s.st.appendReport, s.st.mouseActive));
}

std::string analyzerArguments(const Session& s) {
    const common::Configuration& c = s.cfg;
    // Two byte-sized margins are packed into one number, high·256 + low; left 5 and right 3 give
    // 1283.
    auto word = [](int high, int low) { return plat::longToString(high * 256L + low); };
    std::string line = c.lastFile;
    line += ' ' + plat::longToString(c.pageWidth);
    line += ' ' + plat::longToString(c.pageLength);
    line += ' ' + word(c.leftMargin, c.rightMargin);
    line += ' ' + word(c.topMargin, c.bottomMargin);
    line += ' ' + buildOptionString(c, s.st.appendReport, s.st.mouseActive);
    line += ' ' + reportTargetArgument(s.st.reportFile, c.lastFile);
    return plat::cut(line);
}

void writePrinterCodes(const common::Configuration& cfg, std::string_view programDirectory) {
    const plat::StateFolder folder = plat::stateDirectory(programDirectory);
    plat::DosFile f;
    // When there is no folder or the open fails, nothing is written.
    if (folder.dir.empty() || f.open(folder.dir + "MIRN.PRN", plat::DosFile::Mode::Write) != 0)
        return;
    f.write(cfg.printerSetup + "\r\n");
    f.write(cfg.printerReset + "\r\n");
    f.close();
}

bool readEditLine(std::string_view programDirectory, long& line) {
    const plat::StateFolder folder = plat::stateDirectory(programDirectory);
    plat::DosFile f;
    if (folder.dir.empty() ||
        f.open(folder.dir + "MIRNTEMP.$$$", plat::DosFile::Mode::Read) != 0)
        return false;
    plat::LineReader reader(f, 256);
    std::string text;
    // Only the first line matters, read up to 255 characters.
    if (reader.next(text, 255) != plat::LineReader::Status::Line) return false;
    // The first number of the line, as a 16-bit integer.
    std::string t = plat::trimLeading(text);
    size_t end = 0;
    // An optional sign and the digits after it are kept, so trailing text is ignored: "  57 foo"
    // yields "57". line is changed only once parsing succeeds.
    if (end < t.size() && (t[end] == '-' || t[end] == '+')) ++end;
    while (end < t.size() && t[end] >= '0' && t[end] <= '9') ++end;
    int16_t value = 0;
    if (!plat::parseInt16(std::string_view(t).substr(0, end), value)) return false;
    line = value;
    return true;
}

}  // namespace wb

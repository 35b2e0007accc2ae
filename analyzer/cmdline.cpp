/*
 * Decodes the seven command-line arguments into the settings record. parseCommandLine stores the
 * program directory and ACAD path, checks the argument count, then hands arguments 2 to 5 to
 * parsePageNumbers, argument 6 to parseOptions and argument 7 to reportFileArgument. Each step
 * writes its fields as it succeeds, so a false return can leave the settings partly filled. The
 * other public helpers are separate: the include search path, the screen page geometry and printer
 * code strings.
 */
#include "analyzer/cmdline.h"

#include <algorithm>
#include <cstdint>

#include "platform/paths.h"

namespace analyzer {

namespace {
constexpr size_t kPathLimit = 56;

// Directory part of the report argument: everything before its last backslash or colon
// ('/' separates parts as well).
std::string reportDirectoryPart(const std::string& arg) {
    // "C:FOO" gives "C", and a bare "FOO" gives "", so a report named without a folder never
    // matches "+".
    size_t cut = arg.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : arg.substr(0, cut);
}

// Arguments 2 to 5: page width and length, then the margins, each pair packed in one number.
bool parsePageNumbers(const std::vector<std::string>& args, AnalyzerSettings& s) {
    int16_t width = 0, length = 0, leftRight = 0, topBottom = 0;
    if (!plat::parseInt16(args[1], width) || !plat::parseInt16(args[2], length) ||
        !plat::parseInt16(args[3], leftRight) || !plat::parseInt16(args[4], topBottom))
        return false;
    s.pageLength = length;
    // Each margin pair is read as an unsigned 16-bit value. The high byte is the first margin and
    // the low byte the second: 2565 (0x0A05) gives left 10 and right 5. A page width of 80 then
    // leaves 75 columns.
    s.leftMargin = static_cast<uint16_t>(leftRight) >> 8;
    s.rightMargin = static_cast<uint16_t>(leftRight) & 0xFF;
    s.pageWidth = static_cast<int16_t>(width - s.rightMargin);
    s.topMargin = static_cast<uint16_t>(topBottom) >> 8;
    s.bottomMargin = static_cast<uint16_t>(topBottom) & 0xFF;
    // The left margin is indented by spaces, with at most 10 of them whatever the margin says.
    s.leftMarginText = std::string(std::min(s.leftMargin, 10), ' ');
    return true;
}

// The option positions that are plain switches ('1' on), and the setting each one sets.
struct OptionSwitch {
    int position;
    bool AnalyzerSettings::*field;
};
constexpr OptionSwitch kOptionSwitches[] = {
    {1, &AnalyzerSettings::xrefReserved},     {2, &AnalyzerSettings::boxDrawingLines},
    {3, &AnalyzerSettings::programListing},   {4, &AnalyzerSettings::doubleSpace},
    {5, &AnalyzerSettings::monoColors},       {6, &AnalyzerSettings::hardFormFeeds},
    {12, &AnalyzerSettings::useMouse},        {14, &AnalyzerSettings::fileHierarchy},
    {15, &AnalyzerSettings::callHierarchy},   {16, &AnalyzerSettings::xrefFunctions},
    {17, &AnalyzerSettings::xrefSymbols},     {18, &AnalyzerSettings::pauseBeforeReport},
    {19, &AnalyzerSettings::wideScreenMode},
};

Destination destinationOf(char option) {
    switch (option) {
        case '2': return Destination::File;
        case '3': return Destination::Printer;
        case '4': return Destination::Browser;
        case '5': return Destination::Editor;
        default: return Destination::Screen;
    }
}

// Argument 6: the 20-character option string; position 10 (the tab size) must be a digit.
bool parseOptions(const std::string& o, AnalyzerSettings& s) {
    // o[9] is position 10. The option positions in kOptionSwitches are 1-based, so flag(pos) reads
    // o[pos - 1].
    if (o.size() != 20 || o[9] < '0' || o[9] > '9') return false;
    s.options = o;
    auto flag = [&](int pos) { return o[pos - 1] == '1'; };
    for (const OptionSwitch& option : kOptionSwitches) s.*option.field = flag(option.position);
    // Position 8 accepts only 'Y' or 'N'; any other character means 'L'.
    s.pageBreakMode = (o[7] == 'Y' || o[7] == 'N') ? o[7] : 'L';
    s.destination = destinationOf(o[8]);
    s.isScreen = s.destination == Destination::Screen;
    // Appending makes sense only for a report file.
    s.appendReport = flag(7) && !s.isScreen && s.destination != Destination::Printer;
    // Tab sizes outside 2..8 are pulled in: '9' gives 8 and '1' gives 2.
    s.tabSize = std::clamp(o[9] - '0', 2, 8);
    // Position 11 is not checked to be a digit. 'A' gives k = 17 (17408 bytes), '0' or anything
    // below it gives 1024, and k above 63 gives the 65520 cap while lineBufferK reports 64.
    const int k = static_cast<unsigned char>(o[10]) - '0';
    s.lineBufferSize = k < 1 ? 1024 : k > 63 ? 65520 : k * 1024;
    // The K of the messages matches the buffer actually reserved.
    s.lineBufferK = std::clamp(k, 1, 64);
    return true;
}

// Argument 7: a report directory of "+" stands for the source file's directory.
std::string reportFileArgument(const std::string& report, const std::string& sourceFile) {
    // Only a directory part that is exactly "+" is replaced. "+\OUT.RPT" becomes the source file's
    // folder plus "OUT.RPT", and either result is cut to kPathLimit characters.
    if (reportDirectoryPart(report) != "+") return plat::cut(report, kPathLimit);
    const std::string sourceDir = plat::justPathName(sourceFile);
    return plat::cut(plat::addBackSlash(sourceDir) + plat::justFileName(report), kPathLimit);
}
}  // namespace

const char* destinationName(Destination d) {
    switch (d) {
        case Destination::File: return "FILE";
        case Destination::Printer: return "PRINTER";
        case Destination::Browser: return "BROWSER";
        case Destination::Editor: return "EDITOR";
        // Screen, and any value outside the enumeration, falls through to "SCREEN".
        case Destination::Screen: break;
    }
    return "SCREEN";
}

bool parseCommandLine(const std::vector<std::string>& args, const std::string& programDirectory,
                      const std::string& acadEnvironment, AnalyzerSettings& s) {
    // These two are stored before the argument count is checked, so a usage error still leaves
    // them set.
    s.programDirectory = plat::cut(programDirectory, 80);
    s.acadPath = plat::cut(plat::upCase(acadEnvironment));
    if (args.size() != 7) return false;
    s.sourceFile = plat::cut(args[0], kPathLimit);
    // Arguments 2 to 5 are the page numbers and argument 6 is the options; the report argument is
    // read only when both are accepted.
    if (!parsePageNumbers(args, s) || !parseOptions(args[5], s)) return false;
    s.reportFile = reportFileArgument(args[6], s.sourceFile);
    return true;
}

std::vector<std::string> buildSearchPathList(const std::string& sourceFile,
                                             const std::string& acadPath) {
    std::vector<std::string> list;
    std::string dir = plat::justPathName(sourceFile);
    // A bare file name yields no directory entry.
    if (!dir.empty() && dir != sourceFile) list.push_back(dir);
    for (std::string& dir : plat::splitFolderList(acadPath, ";")) list.push_back(std::move(dir));
    // The empty entry stands for the current folder and always comes last.
    list.emplace_back();
    return list;
}

void applyScreenGeometry(AnalyzerSettings& s, int screenRows) {
    s.pageWidth = 79;
    s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = 0;
    s.leftMarginText.clear();
    // A 25-row screen gives 24 report lines.
    s.pageLength = static_cast<int16_t>(screenRows - 1);
}

std::string parsePrinterCodes(const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] < '0' || text[i] > '9') {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        int value = 0;
        // Digits past the third still end the run but add nothing: "1234" gives character 123,
        // "300" is dropped, and "27,64" gives the two characters 27 and 64.
        for (size_t j = start; j < std::min(i, start + 3); ++j) value = value * 10 + (text[j] - '0');
        if (value <= 255) out += static_cast<char>(value);
    }
    return out;
}

}  // namespace analyzer

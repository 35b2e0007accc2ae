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
    size_t cut = arg.find_last_of("\\/:");
    return cut == std::string::npos ? std::string() : arg.substr(0, cut);
}
}  // namespace

bool parseCommandLine(const std::vector<std::string>& args, const std::string& programDirectory,
                      const std::string& acadEnvironment, AnalyzerSettings& s) {
    s.programDirectory = plat::cut(programDirectory, 80);
    s.acadPath = plat::cut(plat::upCase(acadEnvironment));
    if (args.size() != 7) return false;
    s.sourceFile = plat::cut(args[0], kPathLimit);

    int16_t value = 0;
    if (!plat::parseInt16(args[1], value)) return false;
    s.pageWidth = value;
    if (!plat::parseInt16(args[2], value)) return false;
    s.pageLength = value;
    if (!plat::parseInt16(args[3], value)) return false;
    s.leftMargin = static_cast<uint16_t>(value) >> 8;
    s.rightMargin = static_cast<uint16_t>(value) & 0xFF;
    s.pageWidth = static_cast<int16_t>(s.pageWidth - s.rightMargin);
    if (!plat::parseInt16(args[4], value)) return false;
    s.topMargin = static_cast<uint16_t>(value) >> 8;
    s.bottomMargin = static_cast<uint16_t>(value) & 0xFF;
    s.leftMarginText = std::string(std::min(s.leftMargin, 10), ' ');

    const std::string& o = args[5];
    if (o.size() != 20) return false;
    if (o[9] < '0' || o[9] > '9') return false;
    s.options = o;
    auto flag = [&](int pos) { return o[pos - 1] == '1'; };
    s.xrefReserved = flag(1);
    s.boxDrawingLines = flag(2);
    s.programListing = flag(3);
    s.doubleSpace = flag(4);
    s.monoColors = flag(5);
    s.hardFormFeeds = flag(6);
    s.appendReport = flag(7);
    s.pageBreakMode = (o[7] == 'Y' || o[7] == 'N') ? o[7] : 'L';
    switch (o[8]) {
        case '2': s.destination = "FILE"; break;
        case '3': s.destination = "PRINTER"; break;
        case '4': s.destination = "BROWSER"; break;
        case '5': s.destination = "EDITOR"; break;
        default: s.destination = "SCREEN"; break;
    }
    s.isScreen = s.destination == "SCREEN";
    // Appending makes sense only for a report file.
    if (s.isScreen || s.destination == "PRINTER") s.appendReport = false;
    s.tabSize = std::clamp(o[9] - '0', 2, 8);
    int k = static_cast<unsigned char>(o[10]) - '0';
    if (k < 1) {
        s.lineBufferSize = 1024;
    } else if (k > 63) {
        s.lineBufferSize = 65520;
    } else {
        s.lineBufferSize = k * 1024;
    }
    // The K of the messages matches the buffer actually reserved.
    s.lineBufferK = std::clamp(k, 1, 64);
    s.useMouse = flag(12);
    s.fileHierarchy = flag(14);
    s.callHierarchy = flag(15);
    s.xrefFunctions = flag(16);
    s.xrefSymbols = flag(17);
    s.pauseBeforeReport = flag(18);
    s.wideScreenMode = flag(19);

    const std::string& report = args[6];
    if (reportDirectoryPart(report) == "+") {
        std::string sourceDir = plat::justPathName(s.sourceFile);
        s.reportFile = plat::addBackSlash(sourceDir) + plat::justFileName(report);
    } else {
        s.reportFile = report;
    }
    s.reportFile = plat::cut(s.reportFile, kPathLimit);
    return true;
}

std::vector<std::string> buildSearchPathList(const std::string& sourceFile,
                                             const std::string& acadPath) {
    std::vector<std::string> list;
    std::string dir = plat::justPathName(sourceFile);
    if (!dir.empty() && dir != sourceFile) list.push_back(dir);
    size_t start = 0;
    while (start <= acadPath.size()) {
        size_t end = acadPath.find(';', start);
        if (end == std::string::npos) end = acadPath.size();
        if (end > start) list.push_back(acadPath.substr(start, end - start));
        start = end + 1;
    }
    list.emplace_back();
    return list;
}

void applyScreenGeometry(AnalyzerSettings& s, int screenRows) {
    s.pageWidth = 79;
    s.leftMargin = s.rightMargin = s.topMargin = s.bottomMargin = 0;
    s.leftMarginText.clear();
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
        for (size_t j = start; j < std::min(i, start + 3); ++j) value = value * 10 + (text[j] - '0');
        if (value <= 255) out += static_cast<char>(value);
    }
    return out;
}

}  // namespace analyzer

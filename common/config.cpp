// Configuration record and MIRN.CFG.
#include "common/config.h"

#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/statedirs.h"
#include "platform/textlines.h"

namespace common {

namespace {

std::string g_configDirectory;
bool g_configDirectorySet = false;
int g_lastIoError = 0;

constexpr std::string_view kConfigName = "MIRN.CFG";

// Lower case of code page 437: A..Z and the national capitals among codes 128..165.
uint8_t lowCase(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
    switch (c) {
    case 0x80: return 0x87;   // C cedilla
    case 0x8E: return 0x84;   // A umlaut
    case 0x8F: return 0x86;   // A ring
    case 0x90: return 0x82;   // E acute
    case 0x92: return 0x91;   // AE
    case 0x99: return 0x94;   // O umlaut
    case 0x9A: return 0x81;   // U umlaut
    case 0xA5: return 0xA4;   // N tilde
    default: return c;
    }
}

// The text from position pos (counted from 1) to the end, cut at limit.
std::string textFrom(std::string_view line, size_t pos, size_t limit) {
    if (line.size() < pos) return {};
    return plat::cut(line.substr(pos - 1), limit);
}

// A valid decimal integer from position 4 (at most 80 characters of it), its low 16 bits.
bool numberFrom(std::string_view line, uint16_t& out) {
    long long value = 0;
    if (!plat::parseLong(textFrom(line, 4, 80), value)) return false;
    out = static_cast<uint16_t>(static_cast<unsigned long long>(value));
    return true;
}

bool hasFileNamePart(std::string_view path) {
    return !path.empty() && path.back() != '\\' && path.back() != ':';
}

char sortLetter(SortMethod m) {
    switch (m) {
    case SortMethod::ByTime: return 'T';
    case SortMethod::BySize: return 'S';
    default: return 'N';
    }
}

// The "/T" character, 48 plus tabExpansion. A value taken unchecked from the file could make
// it a line end or Ctrl-Z, which would cut off the lines after it when the file is read back;
// such a character is written as '?' (the line is skipped on reading anyway).
char tabCharacter(int16_t tabExpansion) {
    const char c = static_cast<char>(48 + tabExpansion);
    return (c == '\r' || c == '\n' || c == '\x1a') ? '?' : c;
}

// "/A" lines: the numbers of the report layout and the mouse position.
void applyNumberLine(Configuration& cfg, std::string_view line) {
    uint16_t v;
    if (line.size() < 4 || !numberFrom(line, v)) return;
    const auto n16 = static_cast<int16_t>(v);
    switch (line[2]) {
    case 'E': cfg.tabExpansion = n16; break;
    case 'W': cfg.pageWidth = n16; break;
    case 'L': cfg.pageLength = n16; break;
    case 'M': cfg.leftMargin = n16; break;
    case 'R': cfg.rightMargin = n16; break;
    case 'T': cfg.topMargin = n16; break;
    case 'B': cfg.bottomMargin = n16; break;
    case 'K': cfg.readBufferSize = n16; break;
    case 'X': cfg.mouseColumn = static_cast<uint8_t>(v); break;
    case 'Y': cfg.mouseRow = static_cast<uint8_t>(v); break;
    default: break;
    }
}

// "/2" lines: switches that are on when present, and the sort order.
void applyOnLine(Configuration& cfg, std::string_view line, char k2) {
    switch (k2) {
    case 'B': cfg.browseTwoFiles = true; break;
    case 'E': cfg.editTwoFiles = true; break;
    case 'M': cfg.useMouse = true; break;
    case 'V': cfg.lineMode4350 = true; break;
    case 'C': cfg.resistorColors = true; break;
    case 'S':
        if (line.size() >= 4) {
            cfg.sortMethod = line[3] == 'T'   ? SortMethod::ByTime
                             : line[3] == 'S' ? SortMethod::BySize
                                              : SortMethod::ByName;
            cfg.currentSortOrder = cfg.sortMethod;
        }
        break;
    default: break;
    }
}

// "/N" lines: report sections that are off when present, form feeds, page breaks, swapping.
void applyOffLine(Configuration& cfg, std::string_view line, char k2) {
    const bool hasValue = line.size() >= 4;
    switch (k2) {
    case 'A': cfg.asciiLines = false; break;
    case 'P': cfg.programListing = false; break;
    case 'H': cfg.fileHierarchy = false; break;
    case 'C': cfg.callHierarchy = false; break;
    case 'X': cfg.xrefFunctions = false; break;
    case 'S': cfg.xrefSymbols = false; break;
    case 'F': cfg.hardFormFeeds = true; break;
    case 'N':
        if (hasValue) cfg.pageBreaks = line[3];
        break;
    case 'E':
        if (hasValue) cfg.swapTo = line[3];
        break;
    default: break;
    }
}

void applyFileLine(Configuration& cfg, std::string_view line, bool loadWorkbenchValues) {
    if (line.size() < 2 || line[0] != '/') return;
    const char k1 = line[1];
    const char k2 = line.size() >= 3 ? line[2] : '\0';
    const size_t len = line.size();
    auto workbenchText = [&](std::string& field, size_t limit) {
        if (len >= 3 && loadWorkbenchValues) field = textFrom(line, 3, limit);
    };

    switch (k1) {
    case 'A': applyNumberLine(cfg, line); break;
    case '2': applyOnLine(cfg, line, k2); break;
    case 'N': applyOffLine(cfg, line, k2); break;
    case 'C': cfg.monoColors = true; break;
    case 'D': cfg.doubleSpace = true; break;
    case 'E':
        if (len < 4) break;
        if (k2 == 'S')
            cfg.sourceText = line[3] == 'C' ? plat::SourceText::Cp437 : plat::SourceText::Auto;
        else if (k2 == 'R')
            cfg.reportText = line[3] == 'C' ? plat::ReportText::Cp437 : plat::ReportText::Utf8;
        break;
    case 'H':
        if (len >= 3) cfg.printerPort = textFrom(line, 3, kPortLength);
        break;
    case 'I':
        if (k2 == 'R') cfg.xrefReserved = true;
        else if (k2 == 'P') cfg.pauseAnalyzer = true;
        break;
    case 'S':
        if (k2 == 'P' && len >= 4) cfg.printerSetup = textFrom(line, 4, kTextLength);
        break;
    case 'R':
        if (k2 == 'P' && len >= 4) cfg.printerReset = textFrom(line, 4, kTextLength);
        break;
    case 'U':
        if (len >= 4 && k2 >= '0' && k2 <= '9') {
            const int slot = k2 - '0';
            UserProgram& p = cfg.userPrograms[slot];
            p.command = textFrom(line, 4, kTextLength);
            if (slot >= kFirstUserSlot) p.menuName = menuNameOf(p.command);
        }
        break;
    case 'L':
        if (len >= 3 && loadWorkbenchValues && !hasFileNamePart(cfg.lastFile))
            cfg.lastFile = textFrom(line, 3, kPathLength);
        break;
    case 'M': workbenchText(cfg.fileMask, kMaskLength); break;
    case 'O': workbenchText(cfg.destination, kPathLength); break;
    case 'P': workbenchText(cfg.sourceDirectory, kPathLength); break;
    case 'X': workbenchText(cfg.reportDirectory, kPathLength); break;
    default: break;   // "/T" and unknown keys
    }
}

void applyArgument(Configuration& cfg, std::string_view arg) {
    if (!arg.empty() && arg[0] == '+') return;
    if (arg.size() < 3 || !cfg.lastFile.empty()) return;
    std::string name = plat::cleanPathName(plat::upCase(arg));
    name = plat::defaultExtension(name, "LSP");
    cfg.lastFile = plat::cut(name, kPathLength);
}

}  // namespace

void setDefaults(Configuration& cfg) {
    // The workbench values are kept: only the fields that have defaults are reset.
    Configuration d;
    cfg.pageWidth = d.pageWidth;
    cfg.leftMargin = d.leftMargin;
    cfg.rightMargin = d.rightMargin;
    cfg.pageLength = d.pageLength;
    cfg.topMargin = d.topMargin;
    cfg.bottomMargin = d.bottomMargin;
    cfg.fileHierarchy = d.fileHierarchy;
    cfg.callHierarchy = d.callHierarchy;
    cfg.xrefFunctions = d.xrefFunctions;
    cfg.xrefSymbols = d.xrefSymbols;
    cfg.xrefReserved = d.xrefReserved;
    cfg.programListing = d.programListing;
    cfg.doubleSpace = d.doubleSpace;
    cfg.asciiLines = d.asciiLines;
    cfg.hardFormFeeds = d.hardFormFeeds;
    cfg.pageBreaks = d.pageBreaks;
    cfg.tabExpansion = d.tabExpansion;
    cfg.readBufferSize = d.readBufferSize;
    cfg.sortMethod = SortMethod::ByName;
    cfg.currentSortOrder = SortMethod::ByName;
    cfg.browseTwoFiles = d.browseTwoFiles;
    cfg.editTwoFiles = d.editTwoFiles;
    cfg.pauseAnalyzer = d.pauseAnalyzer;
    cfg.useMouse = d.useMouse;
    cfg.lineMode4350 = d.lineMode4350;
    cfg.resistorColors = d.resistorColors;
    cfg.monoColors = d.monoColors;
    cfg.swapTo = d.swapTo;
    cfg.sourceText = d.sourceText;
    cfg.reportText = d.reportText;
    cfg.printerPort = d.printerPort;
    cfg.printerSetup = d.printerSetup;
    cfg.printerReset = d.printerReset;
    cfg.userPrograms = d.userPrograms;
}

const std::string& configDirectory() {
    if (!g_configDirectorySet) {
        g_configDirectory = plat::programDirectory();
        g_configDirectorySet = true;
    }
    return g_configDirectory;
}

void setConfigDirectory(std::string_view directory) {
    g_configDirectory = plat::addBackSlash(directory);
    g_configDirectorySet = true;
}

std::string configFileName() {
    const plat::StateFolder home = plat::configHome(configDirectory());
    // With no usable folder of the user's, the program directory's file is still read.
    const std::string& dir = home.dir.empty() ? configDirectory() : home.dir;
    return plat::cut(dir + std::string(kConfigName), kConfigNameLength);
}

namespace {

// The first time a user's own MIRN.CFG is used, it starts as a copy of the program's.
void seedUserConfiguration(const std::string& target) {
    const std::string shipped = configDirectory() + std::string(kConfigName);
    if (plat::sameFile(target, shipped) || plat::nameTaken(target)) return;
    if (plat::fileExists(shipped)) plat::copyFile(shipped, target);
}

}  // namespace

void loadConfiguration(Configuration& cfg, bool loadWorkbenchValues) {
    setDefaults(cfg);
    seedUserConfiguration(configFileName());
    plat::DosFile file;
    if (file.open(configFileName(), plat::DosFile::Mode::Read) != 0) return;
    plat::LineReader reader(file, 2048);
    std::string line;
    for (;;) {
        const plat::LineReader::Status st = reader.next(line);
        if (st == plat::LineReader::Status::Line) {
            applyOptionLine(cfg, line, true, loadWorkbenchValues);
        } else if (st != plat::LineReader::Status::TooLong) {
            break;   // end of file, or a read error (ignored, as a missing file is)
        }
    }
    file.close();
}

void applyOptionLine(Configuration& cfg, std::string_view text, bool fromFile,
                     bool loadWorkbenchValues) {
    if (fromFile) applyFileLine(cfg, text, loadWorkbenchValues);
    else applyArgument(cfg, text);
}

std::string menuNameOf(std::string_view command) {
    std::string_view word = command.substr(0, command.find(' '));
    // "\" and ":" end a path part; '/' only in a host path (/usr/bin/x, ~/bin/x, ./x), since
    // in a DOS word it may start a switch of the command.
    const bool hostPath = !word.empty() && (word[0] == '/' || word[0] == '~' || word[0] == '.');
    const size_t sep = word.find_last_of(hostPath ? "\\:/" : "\\:");
    std::string_view file = sep == std::string_view::npos ? word : word.substr(sep + 1);
    const size_t dot = file.rfind('.');
    std::string name(dot == std::string_view::npos ? file : file.substr(0, dot));
    for (char& c : name) c = static_cast<char>(lowCase(static_cast<uint8_t>(c)));
    name = plat::cut(name, kMenuNameLength);
    if (!name.empty()) name[0] = static_cast<char>(plat::upCase(static_cast<uint8_t>(name[0])));
    return name;
}

void deriveMenuNames(Configuration& cfg) {
    for (int slot = kFirstUserSlot; slot < kUserProgramCount; ++slot)
        cfg.userPrograms[slot].menuName = menuNameOf(cfg.userPrograms[slot].command);
}

std::vector<std::string> configurationLines(const Configuration& cfg, const SaveContext& ctx) {
    using plat::longToString;
    std::vector<std::string> out;
    out.push_back("/AE" + longToString(cfg.tabExpansion));
    out.push_back("/AW" + longToString(cfg.pageWidth));
    out.push_back("/AL" + longToString(cfg.pageLength));
    out.push_back("/AM" + longToString(cfg.leftMargin));
    out.push_back("/AR" + longToString(cfg.rightMargin));
    out.push_back("/AT" + longToString(cfg.topMargin));
    out.push_back("/AB" + longToString(cfg.bottomMargin));
    if (ctx.mouseOnAtStart) {
        out.push_back("/AX" + longToString(ctx.mouseColumn));
        out.push_back("/AY" + longToString(ctx.mouseRow));
    }
    if (cfg.xrefReserved) out.push_back("/IR");
    if (!cfg.fileHierarchy) out.push_back("/NH");
    if (!cfg.callHierarchy) out.push_back("/NC");
    if (!cfg.xrefFunctions) out.push_back("/NX");
    if (!cfg.xrefSymbols) out.push_back("/NS");
    out.push_back(std::string("/NE") + cfg.swapTo);
    if (cfg.pauseAnalyzer) out.push_back("/IP");
    if (!cfg.asciiLines) out.push_back("/NA");
    if (!cfg.programListing) out.push_back("/NP");
    if (cfg.doubleSpace) out.push_back("/D");
    if (cfg.monoColors) out.push_back("/C");
    if (cfg.hardFormFeeds) out.push_back("/NF");
    if (cfg.browseTwoFiles) out.push_back("/2B");
    if (cfg.editTwoFiles) out.push_back("/2E");
    if (cfg.useMouse) out.push_back("/2M");
    if (cfg.lineMode4350) out.push_back("/2V");
    if (cfg.resistorColors) out.push_back("/2C");
    out.push_back(std::string("/2S") + sortLetter(cfg.sortMethod));
    out.push_back(std::string("/NN") + cfg.pageBreaks);
    // Only a choice away from the default is written, so a default file stays as it was.
    if (cfg.sourceText == plat::SourceText::Cp437) out.push_back("/ESC");
    if (cfg.reportText == plat::ReportText::Cp437) out.push_back("/ERC");
    if (!ctx.sourceDirectoryInvalid) out.push_back("/P" + cfg.sourceDirectory);
    if (!ctx.reportDirectoryInvalid) out.push_back("/X" + cfg.reportDirectory);
    out.push_back("/H" + cfg.printerPort);
    out.push_back("/SP" + cfg.printerSetup);
    out.push_back("/RP" + cfg.printerReset);
    out.push_back("/M" + cfg.fileMask);
    out.push_back("/O" + cfg.destination);
    out.push_back(std::string("/T") + tabCharacter(cfg.tabExpansion));
    out.push_back("/AK" + longToString(cfg.readBufferSize));
    for (int slot = 0; slot < kUserProgramCount; ++slot) {
        const std::string& command = cfg.userPrograms[slot].command;
        if (!command.empty()) out.push_back("/U" + std::to_string(slot) + command);
    }
    if (hasFileNamePart(cfg.lastFile)) out.push_back("/L" + cfg.lastFile);
    return out;
}

bool saveConfiguration(const Configuration& cfg, const SaveContext& ctx) {
    const std::string target = configFileName();
    // The new file is written beside MIRN.CFG and replaces it only when complete; on any
    // failure (and on the way out of a failed run) it is removed, and MIRN.CFG stays as it was.
    plat::DosFile file;
    auto fail = [&](int code) {
        g_lastIoError = code;
        file.discard();
        return false;
    };
    if (int rc = file.open(target, plat::DosFile::Mode::Replace); rc != 0) return fail(rc);
    // Lines are gathered into a buffer of about 2 KB so that the file costs a few writes.
    std::string buffer;
    auto writeOut = [&]() -> int {
        if (buffer.empty()) return 0;
        const int rc = ctx.writeBytes ? ctx.writeBytes(file, buffer) : file.write(buffer);
        buffer.clear();
        return rc;
    };
    for (const std::string& line : configurationLines(cfg, ctx)) {
        buffer += line;
        buffer += "\r\n";
        if (buffer.size() >= 2048) {
            if (int rc = writeOut(); rc != 0) return fail(rc);
        }
    }
    if (int rc = writeOut(); rc != 0) return fail(rc);
    if (int rc = file.close(); rc != 0) return fail(rc);
    g_lastIoError = 0;
    return true;
}

int lastIoError() { return g_lastIoError; }

std::string saveErrorMessage(int code) { return plat::dosErrorText(code); }

}  // namespace common

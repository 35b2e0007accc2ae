// The analyzer's settings: one record filled once from the seven arguments and read by every
// module of the analyzer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/textcode.h"

namespace analyzer {

// Bytes read from a source file at a time, by the analysis and by the listing. Large blocks
// keep the number of reads small; the progress counters of the analysis still move every
// kProgressBytes of source, as with a small buffer.
inline constexpr size_t kSourceReadBuffer = 65536;
inline constexpr int64_t kProgressBytes = 2048;

// Where the report goes (option position 9).
enum class Destination { Screen, File, Printer, Browser, Editor };
// The progress panel's word for it: "SCREEN", "FILE", ...
const char* destinationName(Destination d);

struct AnalyzerSettings {
    std::string programDirectory;   // DOS form, trailing backslash
    std::string acadPath;           // ACAD, upper-cased; "" when unset
    std::string sourceFile;         // argument 1, unchanged (at most 56 characters)
    int16_t pageWidth = 80;         // argument 2 minus rightMargin
    int16_t pageLength = 66;
    int leftMargin = 0, rightMargin = 0, topMargin = 0, bottomMargin = 0;
    std::string options;            // the 20-character option string
    std::string reportFile;         // argument 7 after the "+" rule
    std::string leftMarginText;     // leftMargin blanks, cut at 10
    Destination destination = Destination::Screen;
    bool isScreen = true;
    int tabSize = 8;                // 2..8
    int lineBufferK = 1;            // the K shown in messages
    int32_t lineBufferSize = 1024;  // 1024..65520
    std::vector<std::string> searchPathList;
    std::string printerSetup, printerReset;
    // Not in the argument list: the workbench hands them over in the environment.
    plat::SourceText sourceText = plat::SourceText::Auto;
    plat::ReportText reportText = plat::ReportText::Utf8;

    // Decoded from the option string (positions in cmdline.cpp). What the report holds:
    bool fileHierarchy = false, callHierarchy = false;
    bool xrefFunctions = false, xrefSymbols = false, xrefReserved = false;
    bool programListing = false;
    // How its pages look:
    bool boxDrawingLines = false;
    bool doubleSpace = false;
    bool hardFormFeeds = false;
    char pageBreakMode = 'L';        // Y, L or N (anything else behaves as L)
    bool appendReport = false;
    // The screen:
    bool monoColors = false;
    bool useMouse = false;
    bool pauseBeforeReport = false;
    bool wideScreenMode = false;
};

}  // namespace analyzer

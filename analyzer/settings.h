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

    // Decoded option positions.
    bool xrefReserved = false;       // 1
    bool boxDrawingLines = false;    // 2
    bool programListing = false;     // 3
    bool doubleSpace = false;        // 4
    bool monoColors = false;         // 5
    bool hardFormFeeds = false;      // 6
    bool appendReport = false;       // 7
    char pageBreakMode = 'L';        // 8: Y, L or N (anything else behaves as L)
    bool useMouse = false;           // 12
    bool fileHierarchy = false;      // 14
    bool callHierarchy = false;      // 15
    bool xrefFunctions = false;      // 16
    bool xrefSymbols = false;        // 17
    bool pauseBeforeReport = false;  // 18
    bool wideScreenMode = false;     // 19
};

}  // namespace analyzer

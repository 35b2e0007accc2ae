// The report sections between the page header and the listing: the warnings, the two
// hierarchies and the three cross-references. Each writes its whole section (heading, body,
// closing empty line) through the report stream; the order of the sections and the breaks
// between them belong to the report driver.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/report.h"
#include "analyzer/tables.h"

namespace analyzer {

class AnalysisResult;
struct FunctionRecord;
struct SymbolRecord;

// Each section writer returns the number of entries it listed (warnings, hierarchy lines,
// cross-reference entries).

// " n WARNINGS REPORTED", then per file and kind the names with their line numbers.
int32_t writeWarnings(ReportWriter& out, const AnalysisResult& result);

// " FILE HIERARCHY - USER DEFINED FUNCTIONS ": every file and its definitions, with
// connecting lines.
int32_t writeFileHierarchy(ReportWriter& out, const AnalysisResult& result);

// " FUNCTION CALL HIERARCHY - DYNAMIC SCOPE ": the completed call tree from " global".
int32_t writeCallHierarchy(ReportWriter& out, const AnalysisResult& result);

// The entries of the three cross-references in key order, and the user symbols with uses
// (for the "uses" lines), found in one walk of the symbol table for all three sections.
struct XrefLists {
    std::vector<const SymbolRecord*> functions, symbols, reserved, used;
    // Every function's place ("(global)", "FILE name", as appendPlaceName makes it with the
    // file), by function number: those of function f are placeText[placeStart[f]] up to
    // placeText[placeStart[f + 1]].
    std::string placeText;
    std::vector<uint32_t> placeStart;
    bool severalFiles = false;
};
XrefLists gatherXrefLists(const AnalysisResult& result);

// " CROSS-REFERENCE OF n USER DEFINED FUNCTIONS ", with "decs" and "uses" lines; sets the
// progress cadence to 8 lines while it runs and back to 64 after. Without lists, the section
// gathers its own.
int32_t writeFunctionXref(ReportWriter& out, const AnalysisResult& result,
                          const XrefLists* lists = nullptr);

// " CROSS-REFERENCE OF n USER DEFINED SYMBOLS ".
int32_t writeSymbolXref(ReportWriter& out, const AnalysisResult& result,
                        const XrefLists* lists = nullptr);

// " CROSS-REFERENCE OF n RESERVED LISP SUBRS AND SYMBOLS ".
int32_t writeReservedXref(ReportWriter& out, const AnalysisResult& result,
                          const XrefLists* lists = nullptr);

// ---- Pieces the section writers share ------------------------------------------------------

// A section's title between two rules as long as the title, each line after the margin.
void writeTitleBlock(ReportWriter& out, const std::string& title);

// The decimal digits of a number into out, which has room for 11 characters; returns their
// count.
size_t formatDecimal(char* out, int32_t value);

// Line numbers after a heading or a place: "14,15,22". Before each number (its width is its
// digits and the comma) the line is ended when it would pass pageWidth, and the next line
// starts continuationColumn blanks in. column is where the output stands and moves on.
void writeLineNumbers(ReportWriter& out, std::span<const int32_t> lines, int& column,
                      int continuationColumn);

// The same, appended to text, the part of the current output line not written yet; a full
// line is written (text, then its end) and text starts the next one.
void appendLineNumbers(ReportWriter& out, std::string& text, std::span<const int32_t> lines,
                       int& column, int continuationColumn);

// One name of a "decs" or "uses" list, appended to text as appendLineNumbers does: a blank
// before it unless it is the first on its output line, the line ended first when the name and
// two more columns would pass pageWidth.
void appendListName(ReportWriter& out, std::string& text, std::string_view name, int& column,
                    int continuationColumn, bool& firstOnLine);

// How a function is shown as a place: "(global)" for the root; otherwise, with several files
// and withFile, the record's file name up to its first full stop and a blank, then the raw
// name (a file's top-level record: "UTIL (global)").
void appendPlaceName(std::string& text, const FunctionRecord* record, bool withFile,
                     bool severalFiles);

// Draws the connecting lines of a hierarchy in one backward pass: from every line's first
// corner upward, through the lines above that are long enough and hold a blank just left of
// that column, a corner becomes a tee and anything else a vertical.
void connectHierarchyLines(std::vector<std::string>& lines, ReportWriter::LineChars chars);

// ---- The call hierarchy -----------------------------------------------------------------------

// The FUNCTION CALL HIERARCHY lines, produced one at a time from the completed call tree while
// the report is written (nothing is stored): the root's line is not produced (the section
// writes " global" for it); each produced text is a hierarchy line as the section prints it
// after leftMarginText and a space, connecting lines already drawn (a tee where a later
// sibling follows, a vertical through the lines between a node and its later sibling), cut at
// 255 characters. A function already on the path from the
// top ends with "..." and is not expanded. Uses an explicit stack: any depth is fine.
class CallHierarchyLines {
public:
    struct LineChars {
        char corner, horizontal, tee, vertical;
    };
    CallHierarchyLines(const AnalysisTables& tables, LineChars chars);
    ~CallHierarchyLines();
    // The next line's text (for example " ├──c:foo"); false after the last line.
    bool next(std::string& text);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace analyzer

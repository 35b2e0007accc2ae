// The report sections between the page header and the listing: the warnings, the two
// hierarchies and the three cross-references. Each writes its whole section (heading, body,
// closing empty line) through the report stream; the order of the sections and the breaks
// between them belong to the report driver.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyzer/report.h"
#include "analyzer/settings.h"

namespace analyzer {

struct AnalysisTables;
struct SymbolRecord;

// What a section writer tells the driver.
struct SectionResult {
    bool written = false;   // the section was written (the next one needs a sectionBreak)
    int32_t entries = 0;    // entries listed (warnings, hierarchy lines, cross-reference entries)
};

// " n WARNINGS REPORTED", then per file and kind the names with their line numbers; always
// written.
SectionResult writeWarnings(ReportWriter& out, const AnalyzerSettings& settings,
                            const AnalysisTables& tables);

// " FILE HIERARCHY - USER DEFINED FUNCTIONS ": every file and its definitions, with
// connecting lines.
SectionResult writeFileHierarchy(ReportWriter& out, const AnalyzerSettings& settings,
                                 const AnalysisTables& tables);

// " FUNCTION CALL HIERARCHY - DYNAMIC SCOPE ": the completed call tree from " global".
SectionResult writeCallHierarchy(ReportWriter& out, const AnalyzerSettings& settings,
                                 const AnalysisTables& tables);

// The entries of the three cross-references in key order, and the user symbols with uses
// (for the "uses" lines), found in one walk of the symbol table for all three sections.
struct XrefLists {
    std::vector<const SymbolRecord*> functions, symbols, reserved, used;
    // Every function's place ("(global)", "FILE name", as appendPlaceName makes it with the
    // file), by function number: those of function f are placeText[placeStart[f]] up to
    // placeText[placeStart[f + 1]]. Made in one walk over the records in the order they were
    // made, for all three sections.
    std::string placeText;
    std::vector<uint32_t> placeStart;
    bool severalFiles = false;
};
XrefLists gatherXrefLists(const AnalysisTables& tables);

// " CROSS-REFERENCE OF n USER DEFINED FUNCTIONS ", with "decs" and "uses" lines; sets the
// progress cadence to 8 lines while it runs and back to 64 after. Without lists, the section
// gathers its own.
SectionResult writeFunctionXref(ReportWriter& out, const AnalyzerSettings& settings,
                                const AnalysisTables& tables, const XrefLists* lists = nullptr);

// " CROSS-REFERENCE OF n USER DEFINED SYMBOLS ".
SectionResult writeSymbolXref(ReportWriter& out, const AnalyzerSettings& settings,
                              const AnalysisTables& tables, const XrefLists* lists = nullptr);

// " CROSS-REFERENCE OF n RESERVED LISP SUBRS AND SYMBOLS ".
SectionResult writeReservedXref(ReportWriter& out, const AnalyzerSettings& settings,
                                const AnalysisTables& tables, const XrefLists* lists = nullptr);

// ---- Pieces the section writers share ------------------------------------------------------

struct FunctionRecord;

// A section's title between two rules as long as the title, each line after the margin.
void writeTitleBlock(ReportWriter& out, const std::string& title);

// Line numbers after a heading or a place: "14,15,22". Before each number (its width is its
// digits and the comma) the line is ended when it would pass pageWidth, and the next line
// starts continuationColumn blanks in. column is where the output stands and moves on.
void writeLineNumbers(ReportWriter& out, std::span<const int32_t> lines, int& column,
                      int continuationColumn);
// The decimal digits of a number into out, which has room for 11 characters; returns their
// count.
size_t formatDecimal(char* out, int32_t value);

// The same, appended to text, the part of the current output line not written yet; a full
// line is written (text, then its end) and text starts the next one.
void appendLineNumbers(ReportWriter& out, std::string& text, std::span<const int32_t> lines,
                       int& column, int continuationColumn);

// One name of a "decs" or "uses" list: a blank before it unless it is the first on its output
// line, the line ended first when the name and two more columns would pass pageWidth.
void writeListName(ReportWriter& out, const std::string& name, int& column,
                   int continuationColumn, bool& firstOnLine);
// The same, appended to text as appendLineNumbers does.
void appendListName(ReportWriter& out, std::string& text, std::string_view name, int& column,
                    int continuationColumn, bool& firstOnLine);

// How a function is shown as a place: "(global)" for the root; otherwise, with several files
// and withFile, the record's file name up to its first full stop and a blank, then the raw
// name (a file's top-level record: "UTIL (global)").
std::string placeName(const FunctionRecord* record, bool withFile, bool severalFiles);
void appendPlaceName(std::string& text, const FunctionRecord* record, bool withFile,
                     bool severalFiles);

// Draws the connecting lines of a hierarchy in one backward pass: from every line's first
// corner upward, through the lines above that are long enough and hold a blank just left of
// that column, a corner becomes a tee and anything else a vertical.
void connectHierarchyLines(std::vector<std::string>& lines, ReportWriter::LineChars chars);

}  // namespace analyzer

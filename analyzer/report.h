// The report stream: one text stream written line by line to the screen pager, a file or a
// printer, with the page model (margins, headers, page breaks). The report sections write
// through it only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "analyzer/host.h"

namespace analyzer {

class ReportWriter {
public:
    virtual ~ReportWriter() = default;

    // Writes without ending the line (CP437 bytes); the I/O check follows every write.
    virtual void writeText(std::string_view text) = 0;
    // Ends the current line and does the page bookkeeping; reserve (0 or 3) lines must still
    // fit on the page.
    virtual void endLine(int reserve = 0) = 0;
    // A whole line at once: writeText(text), then endLine(). Most report lines are made in
    // one buffer; a stream may take them in one step.
    virtual void writeLine(std::string_view text) {
        writeText(text);
        endLine();
    }
    // A whole line that holds characters CP437 lacks: its CP437 form (with '?' for them, one
    // byte a column as every line) and its UTF-8 form. Where the report is CP437 the first
    // is written.
    virtual void writeLineUnicode(std::string_view cp437, std::string_view /*utf8*/) {
        writeLine(cp437);
    }
    virtual void newPage() = 0;
    // Before a report section: a new page or, where pages do not break, an empty line.
    virtual void sectionBreak() = 0;

    // Page model values the sections read.
    virtual int pageWidth() const = 0;       // last usable column (argument 2 - right margin)
    virtual int leftMargin() const = 0;
    virtual const std::string& leftMarginText() const = 0;
    virtual bool isScreen() const = 0;
    virtual int linesOnPage() const = 0;
    virtual int pageLength() const = 0;
    virtual int bottomMargin() const = 0;

    // The listing's " continued..." line and the progress cadence (64, 8 or 32 lines).
    virtual void setListingActive(bool active, const std::string& fileNamePart = "") = 0;
    virtual void setProgressEvery(int lines) = 0;

    // Line characters: 192, 196, 195, 179 with box drawing, else '+', '-', '+', '|'.
    struct LineChars {
        char corner, horizontal, tee, vertical;
    };
    virtual LineChars lineChars() const = 0;

    // Reads waiting keys while a long section is written; Esc stops the report. (A writer that
    // does not look at the keyboard needs nothing here.)
    virtual void checkEsc() {}
    // Why the report stopped: an output that failed and was not tried again, or Esc. From then
    // on the writer writes nothing, and a long section may stop early.
    virtual FailKind failure() const { return FailKind::None; }
    bool failed() const { return failure() != FailKind::None; }
};

}  // namespace analyzer

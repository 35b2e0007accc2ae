// The report's two interfaces. ReportWriter: one text stream written line by line to the
// screen pager, a file or a printer, with the page model (margins, headers, page breaks); the
// report sections write through it only. ReportSink: where the page model's bytes go.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "analyzer/host.h"

namespace analyzer {

// Where the bytes of the report go. Every operation returns a DOS result code (0: done). A
// failed write keeps what it could not write, and retry() tries that again, so that output
// goes on exactly where it stopped.
class ReportSink {
public:
    virtual ~ReportSink() = default;
    virtual int write(std::string_view bytes) = 0;
    virtual int newLine() = 0;     // CR LF on files and devices
    virtual int retry() = 0;
    virtual int flush() = 0;
    virtual int close() = 0;
    // The error path: writes without asking anybody (the printer reset codes), then drops
    // unwritten output and removes what this run wrote.
    virtual void writeDirect(std::string_view) {}
    virtual void discard() {}
    // Text that has a UTF-8 form besides its CP437 one: a sink that writes UTF-8 takes that.
    virtual int writeUnicode(std::string_view cp437, std::string_view /*utf8*/) {
        return write(cp437);
    }

    // Text that still fits into the sink's buffer is only appended there, and nothing is
    // written: the same as write() for it, without the virtual call (the report is made of
    // millions of small pieces). False, with nothing done, when write() must take it.
    bool appendBuffered(std::string_view bytes) {
        if (buffer_ == nullptr || buffer_->size() + bytes.size() > bufferLimit_) return false;
        buffer_->append(bytes);
        return true;
    }
    // The same for a line's text and its CR LF together (as write() of the text, then
    // newLine()).
    bool appendLineBuffered(std::string_view text) {
        if (buffer_ == nullptr || buffer_->size() + text.size() + 2 > bufferLimit_) return false;
        buffer_->append(text);
        buffer_->append("\r\n", 2);
        return true;
    }

protected:
    // Set by a sink whose write() appends to *buffer_ and writes only when the buffer then
    // holds more than bufferLimit_ bytes, and whose newLine() is write("\r\n").
    std::string* buffer_ = nullptr;
    size_t bufferLimit_ = 0;
};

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

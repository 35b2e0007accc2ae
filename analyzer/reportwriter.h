// The page model of the report stream: margins, page headers, page length, form feeds or
// filling, section breaks and the listing's " continued..." line, over a sink that is a
// report file, a printer device, the screen (through the pager) or, in tests, memory.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analyzer/report.h"
#include "analyzer/settings.h"
#include "platform/dos.h"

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

// A report file (through a buffer of kFileBuffer bytes) or a printer device (unbuffered).
class FileSink : public ReportSink {
public:
    // Opens a new report file (put in place of any old one by close()), a printer, or a file
    // for appending. Returns the DOS code.
    int open(const std::string& path, bool append, bool printer);
    int write(std::string_view bytes) override;
    int writeUnicode(std::string_view cp437, std::string_view utf8) override;
    int newLine() override;
    int retry() override;
    int flush() override;
    int close() override;
    // Drops unwritten output; a new report is removed (an old one under its name stays), a
    // file this run appended to gets back its old length, a device is only closed.
    void discard() override;
    // A printer that failed is opened once more for these bytes.
    void writeDirect(std::string_view bytes) override {
        pending_.append(bytes);
        if (drain() != 0) retry();
    }
    bool isOpen() const { return file_.isOpen(); }
    // The report is made in CP437, one byte a column. A report file may be written in UTF-8:
    // each buffer full is converted as it goes to the file (a printer or a device keeps
    // CP437). Set before open().
    void setUtf8Text(bool on) { utf8Text_ = on; }

private:
    plat::DosFile file_;
    std::string path_;
    std::string pending_;
    bool utf8Text_ = false;
    // UTF-8 of output taken from pending_, not yet written: its first convertedLength_ bytes.
    // The buffer only grows, so its bytes are not cleared at every drain.
    std::string converted_;
    size_t convertedLength_ = 0;
    void convertPending();
    // Large enough that a report of tens of megabytes takes hundreds of writes, not tens of
    // thousands; what reaches the file is the same at any size.
    static constexpr size_t kFileBuffer = 65536;
    size_t bufferSize_ = kFileBuffer;
    bool printer_ = false;
    bool appending_ = false;
    int64_t originalSize_ = 0;   // the appended-to file before this run
    int64_t appendStart_ = 0;    // where this run's output begins
    bool originalCtrlZ_ = false;
    int drain();
};

// What the stream needs from the program around it.
class ReportHost {
public:
    virtual ~ReportHost() = default;
    // An output operation failed with a DOS code. None: try it again; any other kind stops
    // the report with that failure.
    virtual FailKind outputFailed(int dosCode) = 0;
    // Reads waiting keys; true when Esc asks to stop the report.
    virtual bool stopRequested() = 0;
    // "Writing line  : " / "Printing line : " with the count, on the progress panel.
    virtual void showProgress(const std::string& label, int64_t lines) = 0;
};

// The screen report's full-screen stop and end of report.
class ScreenPager {
public:
    virtual ~ScreenPager() = default;
    // Called when the screen is full; sets the lines the next page starts with. Anything
    // but None stops the report (Abort at the prompt, Esc while it scrolls).
    virtual FailKind fullScreen(int& linesOnPage) = 0;
    virtual void endOfReport() = 0;
};

// The facts of the analysis that the page header shows.
struct PageFacts {
    int fileCount = 1;
    std::string sourceNamePart;   // file name part of the main source
    std::string reportDate;       // mm/dd/yy
    std::string reportTime;       // hh:mm:ss
};

class PageWriter final : public ReportWriter {
public:
    // pager is used for a screen report only (settings.isScreen).
    PageWriter(const AnalyzerSettings& settings, ReportSink& sink, ReportHost& host,
               ScreenPager* pager, PageFacts facts);

    // Writes the printer setup codes (if any), the first page header and its empty line.
    void open(const std::string& printerSetup = "");
    // Ends the last page, sends the printer reset codes, flushes and closes the sink. Returns
    // failure(): the report is complete only when it is None.
    FailKind finish(const std::string& printerReset = "");

    void writeText(std::string_view text) override;
    void endLine(int reserve = 0) override;
    void writeLine(std::string_view text) override;
    void writeLineUnicode(std::string_view cp437, std::string_view utf8) override;
    void newPage() override;
    void sectionBreak() override;
    void checkEsc() override;
    FailKind failure() const override { return failure_; }

    int pageWidth() const override { return s_.pageWidth; }
    int leftMargin() const override { return s_.leftMargin; }
    const std::string& leftMarginText() const override { return s_.leftMarginText; }
    bool isScreen() const override { return s_.isScreen; }
    int linesOnPage() const override { return linesOnPage_; }
    int pageLength() const override { return s_.pageLength; }
    int bottomMargin() const override { return s_.bottomMargin; }
    void setListingActive(bool active, const std::string& fileNamePart = "") override;
    void setProgressEvery(int lines) override;
    LineChars lineChars() const override;

    int64_t linesWritten() const { return linesWritten_; }
    int pageNumber() const { return pageNumber_; }
    bool printerSetupSent() const { return printerSetupSent_; }

private:
    const AnalyzerSettings& s_;
    ReportSink& sink_;
    ReportHost& host_;
    ScreenPager* pager_;
    PageFacts facts_;
    int linesOnPage_ = 0;
    int64_t linesWritten_ = 0;
    int pageNumber_ = 0;
    bool inPageFill_ = false;
    bool inHeader_ = false;
    bool listingActive_ = false;
    bool toPrinter_ = false;
    std::string continuedLine_;   // margin, " ", the listed file's name, " continued..."
    // Page header lines made once; only the page number is added per page.
    std::string headerRule_, headerTitle_, headerSource_, titleLine_;
    int progressEvery_ = 64;
    int64_t nextProgress_ = 64;   // the next multiple of progressEvery_ (no division a line)
    std::string progressLabel_;
    bool printerSetupSent_ = false;
    FailKind failure_ = FailKind::None;

    void check(int rc, bool retryable = true);
    void lineEnd(bool pageTest, int reserve);
    // After a line's CR LF: counts, progress, keyboard and page test.
    void lineCounted(bool pageTest, int reserve);
    void pageHeader();
    void fillPage();
};

}  // namespace analyzer

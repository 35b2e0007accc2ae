#include "analyzer/reportwriter.h"

#include "analyzer/messages.h"
#include "platform/paths.h"
#include "platform/textcode.h"

#include <algorithm>

namespace analyzer {

PageWriter::PageWriter(const AnalyzerSettings& settings, ReportSink& sink, ReportHost& host,
                       ScreenPager* pager, PageFacts facts)
    : s_(settings), sink_(sink), host_(host), pager_(pager), facts_(std::move(facts)) {
    toPrinter_ = s_.destination == "PRINTER";
    progressLabel_ = toPrinter_ ? "Printing line : " : "Writing line  : ";
    // The header lines are the same on every page but for the page number.
    const int width = s_.pageWidth - s_.leftMargin;
    headerRule_ = s_.leftMarginText + std::string(std::max(width, 0), lineChars().horizontal);
    headerTitle_ =
        s_.leftMarginText + plat::padRight(pageTitle(), std::max(width - 8, 0)) + "Page:";
    const std::string source =
        (facts_.fileCount == 1 ? "Source file: " : "Main source: ") + facts_.sourceNamePart;
    headerSource_ = s_.leftMarginText + plat::padRight(source, std::max(width - 18, 0)) +
                    facts_.reportTime + "  " + facts_.reportDate;
}

ReportWriter::LineChars PageWriter::lineChars() const {
    if (s_.boxDrawingLines)
        return {static_cast<char>(192), static_cast<char>(196), static_cast<char>(195),
                static_cast<char>(179)};
    return {'+', '-', '+', '|'};
}

// Every output operation is followed by the I/O check: the host either stops the report or
// asks for the same output again.
void PageWriter::check(int rc, bool retryable) {
    while (rc != 0 && failure_ == FailKind::None) {
        failure_ = host_.outputFailed(rc);
        rc = retryable ? sink_.retry() : 0;
    }
}

void PageWriter::open(const std::string& printerSetup) {
    linesWritten_ = 0;
    nextProgress_ = progressEvery_;
    if (toPrinter_) {
        writeText(printerSetup);
        printerSetupSent_ = !failed();
    }
    pageNumber_ = 0;
    linesOnPage_ = 0;
    pageHeader();
    endLine(0);
}

void PageWriter::writeText(std::string_view text) {
    if (failed() || text.empty()) return;
    if (!sink_.appendBuffered(text)) check(sink_.write(text));
}

void PageWriter::writeLine(std::string_view text) {
    // Text and line end go into the sink's buffer together when they fit; otherwise they
    // take the ordinary way, with the I/O check after each.
    if (failed()) return;
    if (sink_.appendLineBuffered(text)) {
        lineCounted(true, 0);
        return;
    }
    writeText(text);
    lineEnd(true, 0);
}

void PageWriter::writeLineUnicode(std::string_view cp437, std::string_view utf8) {
    if (failed()) return;
    check(sink_.writeUnicode(cp437, utf8));
    lineEnd(true, 0);
}

void PageWriter::lineEnd(bool pageTest, int reserve) {
    if (failed()) return;
    if (!sink_.appendBuffered("\r\n")) check(sink_.newLine());
    if (!failed()) lineCounted(pageTest, reserve);
}

void PageWriter::lineCounted(bool pageTest, int reserve) {
    ++linesOnPage_;
    ++linesWritten_;
    if (!s_.isScreen) {
        const bool due = linesWritten_ == nextProgress_;
        if (due) nextProgress_ += progressEvery_;
        if (due || toPrinter_) host_.showProgress(progressLabel_, linesWritten_);
        // The keyboard is read once a line rather than after every piece of text.
        if (host_.stopRequested()) failure_ = FailKind::UserAbort;
    }
    if (!pageTest) return;
    if (s_.isScreen) reserve = 0;
    if (linesOnPage_ >= s_.pageLength - s_.bottomMargin - reserve && !inPageFill_ && !inHeader_)
        newPage();
}

void PageWriter::endLine(int reserve) { lineEnd(true, reserve); }

void PageWriter::checkEsc() {
    if (!s_.isScreen && !failed() && host_.stopRequested()) failure_ = FailKind::UserAbort;
}

void PageWriter::fillPage() {
    inPageFill_ = true;
    while (linesOnPage_ < s_.pageLength && !failed()) endLine(0);
    inPageFill_ = false;
}

void PageWriter::newPage() {
    if (failed()) return;
    if (s_.isScreen) {
        if (pager_) failure_ = pager_->fullScreen(linesOnPage_);
    } else if (s_.hardFormFeeds) {
        writeText("\f");
    } else {
        fillPage();
    }
    pageHeader();
    if (!s_.isScreen && listingActive_ && facts_.fileCount > 1) {
        writeText(continuedLine_);
        lineEnd(false, 0);
    }
}

void PageWriter::pageHeader() {
    if (!s_.isScreen) linesOnPage_ = 0;
    ++pageNumber_;
    if (s_.isScreen) return;
    // A header never starts another page, whatever the page length (a page shorter than its
    // header would otherwise never end).
    inHeader_ = true;
    for (int i = 0; i < s_.topMargin; ++i) endLine(0);
    writeText(headerRule_);
    endLine(0);
    titleLine_.assign(headerTitle_);
    titleLine_.append(plat::longToStringWidth(pageNumber_, 3));
    writeText(titleLine_);
    endLine(0);
    writeText(headerSource_);
    endLine(0);
    writeText(headerRule_);
    endLine(0);
    inHeader_ = false;
}

void PageWriter::sectionBreak() {
    if (s_.isScreen || s_.pageBreakMode != 'Y')
        endLine(3);
    else
        newPage();
}

void PageWriter::setListingActive(bool active, const std::string& fileNamePart) {
    listingActive_ = active;
    continuedLine_ = s_.leftMarginText + " " + fileNamePart + " continued...";
}

void PageWriter::setProgressEvery(int lines) {
    progressEvery_ = lines > 0 ? lines : 64;
    nextProgress_ = (linesWritten_ / progressEvery_ + 1) * progressEvery_;
}

FailKind PageWriter::finish(const std::string& printerReset) {
    if (failed()) return failure_;
    if (s_.isScreen) {
        if (pager_) pager_->endOfReport();
    } else if (s_.hardFormFeeds) {
        writeText("\f");
    } else {
        fillPage();
    }
    // The final count, after the filling lines, so that the panel shows the true total.
    if (failed()) return failure_;
    if (!s_.isScreen) host_.showProgress(progressLabel_, linesWritten_);
    if (printerSetupSent_) {
        if (!printerReset.empty()) writeText(printerReset);
        if (failed()) return failure_;
        printerSetupSent_ = false;
    }
    if (s_.isScreen) return failure_;
    check(sink_.flush());
    if (!failed()) check(sink_.close(), false);
    return failure_;
}

}  // namespace analyzer

namespace analyzer {

int FileSink::open(const std::string& path, bool append, bool printer) {
    path_ = path;
    printer_ = printer;
    // A printer, and a device such as CON or NUL, takes the report's own CP437.
    if (printer) utf8Text_ = false;
    bufferSize_ = printer ? 0 : kFileBuffer;
    // A printer gets every piece at once; a file's pieces gather in the buffer.
    buffer_ = printer ? nullptr : &pending_;
    bufferLimit_ = bufferSize_;
    pending_.reserve(bufferSize_ + 256);
    appending_ = false;
    if (append && !printer) {
        // What the file holds now, so that a failed run can give it back exactly (opening
        // for appending drops a closing Ctrl-Z).
        plat::DosFile probe;
        if (probe.open(path, plat::DosFile::Mode::Read) == 0) {
            originalSize_ = probe.size();
            size_t got = 0;
            char last = 0;
            originalCtrlZ_ = originalSize_ > 0 && probe.seek(originalSize_ - 1) == 0 &&
                             probe.read(&last, 1, got) == 0 && got == 1 && last == 0x1A;
            probe.close();
            int rc = file_.open(path, plat::DosFile::Mode::Append);
            if (rc != 0) return rc;
            appending_ = true;
            appendStart_ = file_.size();
            if (file_.isDevice()) utf8Text_ = false;
            return 0;
        }
        // Appending to a report that does not exist yet starts it.
    }
    // A report file is written beside any old one and replaces it only when complete, so a
    // run that fails keeps the previous report; printers and CON are opened as they are.
    const int rc =
        file_.open(path, printer ? plat::DosFile::Mode::Write : plat::DosFile::Mode::Replace);
    if (rc == 0 && file_.isDevice()) utf8Text_ = false;
    return rc;
}

int FileSink::write(std::string_view bytes) {
    pending_.append(bytes);
    return pending_.size() > bufferSize_ ? drain() : 0;
}

int FileSink::writeUnicode(std::string_view cp437, std::string_view utf8) {
    if (!utf8Text_) return write(cp437);
    // What came before goes first, converted; then these bytes as they are.
    convertPending();
    const size_t room = convertedLength_ + utf8.size();
    if (converted_.size() < room) converted_.resize(room);
    std::copy(utf8.begin(), utf8.end(), converted_.begin() + static_cast<std::ptrdiff_t>(convertedLength_));
    convertedLength_ = room;
    return convertedLength_ > bufferSize_ ? drain() : 0;
}

int FileSink::newLine() { return write("\r\n"); }

void FileSink::convertPending() {
    if (pending_.empty()) return;
    const size_t room = convertedLength_ + pending_.size() * 3 + 1;   // the longest UTF-8
    if (converted_.size() < room) converted_.resize(room);
    convertedLength_ += plat::cp437AsUtf8Into(pending_, converted_.data() + convertedLength_);
    pending_.clear();
}

int FileSink::drain() {
    if (utf8Text_) convertPending();
    const std::string_view out =
        utf8Text_ ? std::string_view(converted_.data(), convertedLength_) : pending_;
    if (out.empty()) return 0;
    int rc = file_.write(out);
    if (rc == 0) {
        pending_.clear();
        convertedLength_ = 0;
    }
    return rc;
}

int FileSink::retry() {
    // A printer that failed may have lost its connection (a pipe whose reader ended, a device
    // that was not ready): it is opened again and the output goes on where it stopped.
    if (printer_) {
        file_.close();
        int rc = file_.open(path_, plat::DosFile::Mode::Append);
        if (rc != 0) return rc;
    }
    return drain();
}

int FileSink::flush() {
    int rc = drain();
    if (rc != 0) return rc;
    return file_.flush();
}

int FileSink::close() {
    if (!file_.isOpen()) return 0;
    return file_.close();
}

void FileSink::discard() {
    pending_.clear();
    convertedLength_ = 0;
    const bool created = file_.isOpen() && file_.createdOrTruncated() && !file_.isDevice();
    if (appending_ && file_.isOpen() && !file_.isDevice()) {
        if (file_.seek(appendStart_) == 0 && file_.truncate() == 0 && originalCtrlZ_ &&
            appendStart_ < originalSize_)
            file_.write("\x1a");
    }
    // A new report not yet in place is only dropped: the old one under its name stays.
    file_.discard();
    if (created) plat::eraseFile(path_);
}

}  // namespace analyzer

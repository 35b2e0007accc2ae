// A report writer over memory for the tests of the page model and the listing.
#pragma once
#include <string>
#include <vector>

#include "analyzer/reportwriter.h"
#include "analyzer/settings.h"

namespace shelltest {

// Collects the bytes; fails the writes numbered in failAt (from 1) once each with failCode,
// keeping what it could not write for retry().
class MemorySink : public analyzer::ReportSink {
public:
    std::string bytes, pending, direct;
    std::vector<int> failAt;
    int failCode = 159;
    int writes = 0;
    bool discarded = false;
    int write(std::string_view b) override {
        pending.append(b);
        return drain();
    }
    int newLine() override { return write("\r\n"); }
    int retry() override { return drain(); }
    int flush() override { return 0; }
    int close() override { return 0; }
    void writeDirect(std::string_view b) override { direct.append(b); }
    void discard() override { discarded = true; }

private:
    int drain() {
        ++writes;
        for (int& n : failAt)
            if (n == writes) {
                n = -1;
                return failCode;
            }
        bytes += pending;
        pending.clear();
        return 0;
    }
};

class RecordingHost : public analyzer::ReportHost {
public:
    std::vector<int> failures;
    std::vector<std::string> progress;
    int escChecks = 0;
    // Every failure is tried again, but for the one numbered stopAt (from 1), which stops the
    // report with stopKind; an Esc is seen at the check numbered escAt.
    int stopAt = 0, escAt = 0;
    analyzer::FailKind stopKind = analyzer::FailKind::AbortAtPrompt;
    analyzer::FailKind outputFailed(int code) override {
        failures.push_back(code);
        return static_cast<int>(failures.size()) == stopAt ? stopKind : analyzer::FailKind::None;
    }
    bool stopRequested() override {
        return ++escChecks == escAt;
    }
    void showProgress(const std::string& label, int64_t lines) override {
        progress.push_back(label + std::to_string(lines));
    }
};

inline analyzer::PageFacts facts(int fileCount = 1) {
    analyzer::PageFacts f;
    f.fileCount = fileCount;
    f.sourceNamePart = "DOOR.LSP";
    f.reportDate = "05/17/94";
    f.reportTime = "13:45:09";
    return f;
}

// A FILE report on a page of 80 x 66 with no margins.
inline analyzer::AnalyzerSettings fileSettings() {
    analyzer::AnalyzerSettings s;
    s.destination = "FILE";
    s.isScreen = false;
    s.pageWidth = 80;
    s.pageLength = 66;
    s.tabSize = 8;
    s.lineBufferSize = 1024;
    return s;
}

// The report as text lines for a golden file: each line ends with "|" so that trailing blanks
// show, form feeds as "<FF>".
inline std::string visible(const std::string& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            out += "|\n";
            ++i;
        } else if (bytes[i] == '\f') {
            out += "<FF>";
        } else {
            out += bytes[i];
        }
    }
    return out;
}

}  // namespace shelltest

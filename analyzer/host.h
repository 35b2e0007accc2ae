// What the scanner and the scope analysis need from the running program: the keyboard test,
// the progress panel, and a way to end the run. The analysis itself never ends the process;
// it returns a FailKind and the program's error path does the rest.
#pragma once
#include <cstdint>
#include <string>

namespace analyzer {

struct AnalysisTables;

// The error kinds of the analyzer's common error path; each has its message (see messages).
enum class FailKind {
    None,
    FileNotFound,    // "File not found.  Press any key."
    LineTooLong,     // "Line too long, " + K + "K is maximum line size.  Press any key."
    ReadError,       // "Error reading file.  Press any key."
    OutOfMemory,     // "Insufficient memory to analyze program.  Press any key."
    WriteError,      // "Error writing file.  Press any key."
    UserAbort,       // "Analysis aborted by user.  Press any key."
    CloseError,      // "Error closing file.  Press any key."
    NoLineBuffer,    // "Insufficient memory for " + K + "K line buffer.  Press any key."
    DiskFull,        // "Disk Full Error.  Press any key."
    Internal,        // "Unexpected program error.  Press any key."
    AbortAtPrompt,   // no message
};

class AnalysisHost {
public:
    virtual ~AnalysisHost() = default;
    // Reads every waiting key; true when one of them was Esc (the run must stop: UserAbort).
    virtual bool escPressed() = 0;
    // The question asked at every token and at every step of the final passes. A host whose
    // look at the keyboard is costly asks for a stride: escPressed then runs on the first
    // question and once in every escStride of them, without a call for the others.
    bool escAsked() {
        if (--escCountdown_ > 0) return false;
        escCountdown_ = escStride_;
        return escPressed();
    }
    // The panel's counters (lines read, symbols, warnings, free memory), read from the
    // tables of the run: analyze gives them to the host as it starts (they live as long as
    // its result).
    virtual void refreshCounters() = 0;
    const AnalysisTables* tables() const { return tables_; }
    void watch(const AnalysisTables& tables) { tables_ = &tables; }
    // "Analyzing file: " + shortName on the panel, and the bottom row redrawn.
    virtual void showFileStarted(const std::string& shortName) = 0;
    // Final analysis display: start (functionsDefined decides between the text and the bar),
    // then a half-cell step of the bar, then done.
    virtual void finalAnalysisStart(int32_t functionsDefined) = 0;
    virtual void finalAnalysisStep() = 0;
    virtual void finalAnalysisDone() = 0;

protected:
    uint32_t escStride_ = 1;

private:
    uint32_t escCountdown_ = 1;
    const AnalysisTables* tables_ = nullptr;
};

// A host for runs without a screen or keyboard (tests, fuzzing): shows nothing and never
// stops the run.
class SilentHost : public AnalysisHost {
public:
    bool escPressed() override { return false; }
    void refreshCounters() override {}
    void showFileStarted(const std::string&) override {}
    void finalAnalysisStart(int32_t) override {}
    void finalAnalysisStep() override {}
    void finalAnalysisDone() override {}
};

}  // namespace analyzer

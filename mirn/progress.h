// The progress line of a long check: after a second, on standard error when it is a terminal,
// one line rewritten in place (the file being read and the lines so far, then the final
// analysis), cleared when the check is done. A short check, or one whose standard error is no
// terminal, writes nothing.
#pragma once
#include <chrono>
#include <functional>
#include <ostream>
#include <string>

#include "analyzer/host.h"

namespace mirn {

class ProgressHost : public analyzer::AnalysisHost {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // shown: whether the line may be shown at all (a terminal); clock: now (tests give
    // their own).
    ProgressHost(std::ostream& out, bool shown, Clock clock = std::chrono::steady_clock::now);
    ~ProgressHost() override { done(); }

    bool escPressed() override { return false; }
    void refreshCounters() override { update(); }
    void showFileStarted(const std::string& name) override;
    void finalAnalysisStart(int32_t) override;
    void finalAnalysisStep() override { update(); }
    void finalAnalysisDone() override { update(); }
    // Clears the line, if one was written.
    void done();

    static constexpr std::chrono::milliseconds kDelay{1000};    // before the first line
    static constexpr std::chrono::milliseconds kEvery{100};     // between two lines

private:
    void update();
    std::ostream& out_;
    bool shown_;
    Clock clock_;
    std::chrono::steady_clock::time_point start_, next_;
    std::string file_;
    bool finalStage_ = false;
    size_t written_ = 0;   // characters of the line on the terminal
};

}  // namespace mirn

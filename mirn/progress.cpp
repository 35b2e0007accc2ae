/*
 * Implements a host that draws a rewritten progress line: every callback funnels into update,
 * which writes only when shown and once the clock passes next_ (kDelay after construction, then
 * kEvery apart). done clears whatever update wrote; the destructor calls it.
 */
#include "mirn/progress.h"

#include "analyzer/tables.h"

namespace mirn {

ProgressHost::ProgressHost(std::ostream& out, bool shown, Clock clock)
    : out_(out), shown_(shown), clock_(std::move(clock)) {
    start_ = clock_();
    next_ = start_ + kDelay;
    escStride_ = 4096;
}

void ProgressHost::showFileStarted(const std::string& name) {
    file_ = name;
    update();
}

void ProgressHost::finalAnalysisStart(int32_t) {
    finalStage_ = true;
    update();
}

void ProgressHost::update() {
    if (!shown_) return;
    const auto now = clock_();
    if (now < next_) return;
    next_ = now + kEvery;
    std::string line = "mirn: ";
    const analyzer::AnalysisTables* t = tables();
    if (finalStage_) {
        line += "final analysis";
    } else {
        line += "reading " + file_;
        if (t != nullptr) line += " (" + std::to_string(t->totalLines) + " lines)";
    }
    if (t != nullptr)
        line += ", " + std::to_string(t->fileCount) + (t->fileCount == 1 ? " file" : " files");
    // Cut to a common terminal width so the line never wraps.
    if (line.size() > 79) line.resize(79);
    out_ << '\r' << line;
    // A shorter line leaves old characters after it, so blanks cover them and the line is written
    // again to put the cursor right after its text; 30 written then 25 gives five blanks.
    if (line.size() < written_) out_ << std::string(written_ - line.size(), ' ') << '\r' << line;
    out_.flush();
    written_ = line.size();
}

void ProgressHost::done() {
    if (written_ == 0) return;
    out_ << '\r' << std::string(written_, ' ') << '\r';
    out_.flush();
    written_ = 0;
}

}  // namespace mirn

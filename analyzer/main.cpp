// MIRNAN: the analyzer. Started by the workbench with seven arguments; analyzes the program,
// writes MIRN.SCR and the report, and ends with 0 (done), 1 (wrong arguments) or 255 (a
// failure or an abort already reported on screen).
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "analyzer/cmdline.h"
#include "analyzer/errorpath.h"
#include "analyzer/messages.h"
#include "analyzer/mirnscr.h"
#include "analyzer/pager.h"
#include "analyzer/progress.h"
#include "analyzer/reportwriter.h"
#include "analyzer/settings.h"
#include "analyzer/tables.h"
#include "analyzer/reportbody.h"
#include "common/product.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/statedirs.h"
#include "platform/terminal.h"
#include "platform/sysmem.h"
#include "platform/textlines.h"

namespace analyzer {
namespace {

// Running out of memory ends the run with the program's own message. A reserve is held from
// the start and given back first, so that the message, the clean-up and the screen still get
// the little they need. The counters are refreshed while the progress panel is up.
char* memoryReserve = nullptr;
ProgressScreen* panelUp = nullptr;

void outOfMemory() {
    delete[] memoryReserve;
    memoryReserve = nullptr;
    if (panelUp) {
        ProgressScreen* panel = panelUp;
        panelUp = nullptr;
        panel->refreshCounters();
    }
    fail(FailKind::OutOfMemory);
}

// The folder of MIRN.PRN and MIRN.SCR: the program directory, or the user's run-time folder
// when that is not writable. With neither usable, the program directory (writing then fails).
std::string runTimeFolder(const AnalyzerSettings& s) {
    const plat::StateFolder folder = plat::stateDirectory(s.programDirectory);
    return folder.dir.empty() ? s.programDirectory : folder.dir;
}

// MIRN.PRN: the printer setup and reset codes the workbench left for this run. Read once and
// deleted; a missing or unreadable file leaves both empty.
void readPrinterFile(AnalyzerSettings& s) {
    const std::string path = runTimeFolder(s) + "MIRN.PRN";
    std::vector<std::string> lines;
    if (plat::readTextLines(path, lines) == 0) {
        if (!lines.empty()) s.printerSetup = plat::cut(lines[0]);
        if (lines.size() > 1) s.printerReset = plat::cut(lines[1]);
    }
    plat::eraseFile(path);
}

std::vector<std::string> analyzedFiles(const AnalysisTables& tables) {
    std::vector<std::string> names;
    names.reserve(tables.fileList.size());
    for (const SourceFileEntry& f : tables.fileList) names.push_back(f.fullName);
    return names;
}

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v % 100);
    return buf;
}

PageFacts pageFacts(const AnalyzerSettings& s, const AnalysisTables& tables) {
    PageFacts facts;
    facts.fileCount = static_cast<int>(tables.fileList.size());
    facts.sourceNamePart = plat::justFileName(s.sourceFile);
    plat::DateTime now = plat::Terminal::get().now();
    facts.reportDate = twoDigits(now.month) + "/" + twoDigits(now.day) + "/" + twoDigits(now.year);
    facts.reportTime = twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" + twoDigits(now.second);
    return facts;
}

void writeSections(PageWriter& out, const AnalyzerSettings& s, const AnalysisTables& tables) {
    FailKind kind = writeReportBody(out, s, tables);
    if (kind != FailKind::None) fail(kind);
}

void writeReport(AnalyzerSettings& s, const AnalysisTables& tables, ProgressScreen& progress) {
    plat::Terminal& term = plat::Terminal::get();
    RunState& st = runState();
    if (s.isScreen) {
        panelUp = nullptr;   // the report takes the whole screen
        ScreenReport screenReport(progress, term);
        bool wide = false;
        const int length = screenReport.begin(s.wideScreenMode, wide);
        st.wideMode = wide;
        applyScreenGeometry(s, length + 1);
        PageWriter out(s, screenReport, progress, &screenReport, pageFacts(s, tables));
        st.writer = &out;
        out.open();
        writeSections(out, s, tables);
        out.finish();
        st.writer = nullptr;
        return;
    }
    // A report must never overwrite one of the files it describes.
    for (const SourceFileEntry& f : tables.fileList)
        if (plat::sameFile(s.reportFile, f.fullName)) fail(FailKind::WriteError);
    const bool printer = s.destination == "PRINTER";
    FileSink sink;
    // Report files are UTF-8 unless the setting asks for CP437; the printer always gets CP437.
    sink.setUtf8Text(s.reportText == plat::ReportText::Utf8);
    int rc = sink.open(s.reportFile, s.appendReport, printer);
    // A printer that is not ready when it is opened gets the same retry prompt as one that
    // fails while printing.
    while (rc != 0 && printer) {
        progress.outputFailed(rc);
        rc = sink.open(s.reportFile, false, true);
    }
    if (rc != 0) fail(FailKind::WriteError);
    st.report = &sink;
    PageWriter out(s, sink, progress, nullptr, pageFacts(s, tables));
    st.writer = &out;
    out.open(parsePrinterCodes(s.printerSetup));
    writeSections(out, s, tables);
    out.finish(parsePrinterCodes(s.printerReset));
    st.writer = nullptr;
    st.report = nullptr;
}

int run(const std::vector<std::string>& args) {
    static AnalyzerSettings s;
    if (!parseCommandLine(args, plat::programDirectory(), plat::getEnv("ACAD"), s)) {
        std::fputs(usageText().c_str(), stdout);
        std::fflush(stdout);
        return 1;
    }
    s.sourceText = plat::sourceTextFromEnvironment();
    s.reportText = plat::reportTextFromEnvironment();
    plat::Terminal& term = plat::Terminal::get();
    plat::Screen& screen = term.screen();
    RunState& st = runState();
    st.settings = &s;
    // However the run ends before its report is done (a signal, the key script running out),
    // the report it began and a half-written MIRN.SCR go, as on the error path.
    plat::onExit([] { cleanUpAfterFailure(runState()); });
    st.startTextAttr = screen.textAttr();
    const plat::CursorShape startCursor = screen.cursorShape();

    const bool mono = s.monoColors || term.videoMode() != 3;
    screen.setCursorShape(plat::kCursorHidden);
    if (s.useMouse) term.mouseInit();
    ProgressScreen progress(s, term, mono);
    memoryReserve = new char[256 * 1024];
    std::set_new_handler(outOfMemory);
    progress.showProgressScreen();
    st.screen = &progress;
    panelUp = &progress;

    s.searchPathList = buildSearchPathList(s.sourceFile, s.acadPath);
    if (s.destination == "PRINTER") readPrinterFile(s);
    if (s.isScreen) applyScreenGeometry(s, screen.rows());

    AnalysisTables tables;
    progress.setCounters([&tables] {
        ProgressCounters c;
        c.totalLines = tables.totalLines;
        c.symbolCount = tables.symbolCount;
        c.warningCount = tables.warningCount;
        c.charsRead = tables.charsRead;
        c.functionsDefined = tables.functionCount;
        return c;
    });
    FailKind kind = analyzeProgram(s, progress, tables);
    if (kind != FailKind::None) fail(kind);
    progress.refreshCounters();
    progress.showSpeed();

    st.scrPath = runTimeFolder(s) + "MIRN.SCR";
    st.writingScr = true;
    if (writeMirnScr(st.scrPath, analyzedFiles(tables)) != 0) fail(FailKind::WriteError);
    st.writingScr = false;

    if (s.pauseBeforeReport &&
        progress.showMessage("Analysis complete.  Press any key to report.", true) == 27)
        fail(FailKind::UserAbort);

    writeReport(s, tables, progress);

    screen.setCursor(1, 1);
    if (s.isScreen) {
        screen.setTextAttr(st.startTextAttr);
        screen.resetWindow();
        screen.conClear();
        if (st.wideMode) term.setLineMode(false);
        st.wideMode = false;
    }
    screen.setCursorShape(startCursor);
    plat::exitProgram(0);
}

}  // namespace
}  // namespace analyzer

int main(int argc, char** argv) {
    const product::InfoAnswer info =
        product::answerInfoArguments(argc, argv, analyzer::kProgramInfo);
    if (info != product::InfoAnswer::Run) return product::exitCodeOf(info);
    // The analysis of a large program lives in large tables.
    plat::preferLargePages();
    return analyzer::run(plat::programArguments(argc, argv));
}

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

// Running out of memory is the one failure that cannot come back as a result: the handler
// gives back a reserve held from the start, so that the message and the screen still get the
// little they need, and ends the run on the exit path, which undoes what the run had begun.
// The counters are refreshed while the progress panel is up.
struct OutOfMemoryEnd {
    char* reserve = nullptr;
    RunScreen* screen = nullptr;
    bool panelUp = false;
} outOfMemoryEnd;

void outOfMemory() {
    OutOfMemoryEnd& end = outOfMemoryEnd;
    delete[] end.reserve;
    end.reserve = nullptr;
    std::set_new_handler(nullptr);
    if (end.panelUp && end.screen->progress) {
        end.panelUp = false;
        end.screen->progress->refreshCounters();
    }
    plat::exitProgram(endFailedRun(FailKind::OutOfMemory, *end.screen));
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

FailKind writeScreenReport(AnalyzerSettings& s, const AnalysisTables& tables,
                           RunScreen& run) {
    outOfMemoryEnd.panelUp = false;   // the report takes the whole screen
    ScreenReport screenReport(*run.progress, plat::Terminal::get());
    const int length = screenReport.begin(s.wideScreenMode, run.wideMode);
    applyScreenGeometry(s, length + 1);
    PageWriter out(s, screenReport, *run.progress, &screenReport, pageFacts(s, tables));
    out.open();
    const FailKind kind = writeReportBody(out, s, tables);
    if (kind != FailKind::None) return kind;
    return out.finish();
}

// Opens the report file or the printer; a printer that is not ready when it is opened gets
// the same retry prompt as one that fails while printing.
FailKind openReportSink(const AnalyzerSettings& s, FileSink& sink, ProgressScreen& progress) {
    const bool printer = s.destination == "PRINTER";
    // Report files are UTF-8 unless the setting asks for CP437; the printer always gets CP437.
    sink.setUtf8Text(s.reportText == plat::ReportText::Utf8);
    int rc = sink.open(s.reportFile, s.appendReport, printer);
    while (rc != 0 && printer) {
        if (const FailKind kind = progress.outputFailed(rc); kind != FailKind::None) return kind;
        rc = sink.open(s.reportFile, false, true);
    }
    return rc == 0 ? FailKind::None : FailKind::WriteError;
}

FailKind writeFileReport(const AnalyzerSettings& s, const AnalysisTables& tables,
                         ProgressScreen& progress) {
    // A report must never overwrite one of the files it describes.
    for (const SourceFileEntry& f : tables.fileList)
        if (plat::sameFile(s.reportFile, f.fullName)) return FailKind::WriteError;
    FileSink sink;
    if (const FailKind kind = openReportSink(s, sink, progress); kind != FailKind::None)
        return kind;
    PageWriter out(s, sink, progress, nullptr, pageFacts(s, tables));
    UndoUnlessDone undoReport([&] { abandonReport(sink, out, s); });
    out.open(parsePrinterCodes(s.printerSetup));
    FailKind kind = writeReportBody(out, s, tables);
    if (kind == FailKind::None) kind = out.finish(parsePrinterCodes(s.printerReset));
    if (kind == FailKind::None) undoReport.dismiss();
    return kind;
}

// Analysis, MIRN.SCR, the pause and the report; the first failure ends the sequence.
FailKind analyzeAndReport(AnalyzerSettings& s, ProgressScreen& progress, RunScreen& run) {
    // Kept until the process ends, which gives the memory back at once: freeing the records
    // of a large program one by one would only make the end of the run slower.
    static AnalysisTables tables;
    progress.setCounters([] {
        ProgressCounters c;
        c.totalLines = tables.totalLines;
        c.symbolCount = tables.symbolCount;
        c.warningCount = tables.warningCount;
        c.charsRead = tables.charsRead;
        c.functionsDefined = tables.functionCount;
        return c;
    });
    if (const FailKind kind = analyzeProgram(s, progress, tables); kind != FailKind::None)
        return kind;
    progress.refreshCounters();
    progress.showSpeed();

    const std::string scrPath = runTimeFolder(s) + "MIRN.SCR";
    UndoUnlessDone undoScr([&scrPath] { plat::eraseFile(scrPath); });
    if (writeMirnScr(scrPath, analyzedFiles(tables)) != 0) return FailKind::WriteError;
    undoScr.dismiss();

    if (s.pauseBeforeReport &&
        progress.showMessage("Analysis complete.  Press any key to report.", true) == 27)
        return FailKind::UserAbort;
    return s.isScreen ? writeScreenReport(s, tables, run) : writeFileReport(s, tables, progress);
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
    // However the run ends before its report is done (a signal, the key script running out),
    // the report it began and a half-written MIRN.SCR go, as on a failure.
    undoPendingOnExit();
    RunScreen runScreen{s, screen.textAttr()};
    const plat::CursorShape startCursor = screen.cursorShape();

    const bool mono = s.monoColors || term.videoMode() != 3;
    screen.setCursorShape(plat::kCursorHidden);
    if (s.useMouse) term.mouseInit();
    ProgressScreen progress(s, term, mono);
    outOfMemoryEnd.reserve = new char[256 * 1024];
    outOfMemoryEnd.screen = &runScreen;
    std::set_new_handler(outOfMemory);
    progress.showProgressScreen();
    runScreen.progress = &progress;
    outOfMemoryEnd.panelUp = true;

    s.searchPathList = buildSearchPathList(s.sourceFile, s.acadPath);
    if (s.destination == "PRINTER") readPrinterFile(s);
    if (s.isScreen) applyScreenGeometry(s, screen.rows());

    const FailKind kind = analyzeAndReport(s, progress, runScreen);
    if (kind != FailKind::None) return endFailedRun(kind, runScreen);

    screen.setCursor(1, 1);
    if (s.isScreen) {
        screen.setTextAttr(runScreen.startTextAttr);
        screen.resetWindow();
        screen.conClear();
        if (runScreen.wideMode) term.setLineMode(false);
        runScreen.wideMode = false;
    }
    screen.setCursorShape(startCursor);
    return 0;
}

}  // namespace
}  // namespace analyzer

int main(int argc, char** argv) {
    const product::InfoAnswer info =
        product::answerInfoArguments(argc, argv, analyzer::kProgramInfo);
    if (info != product::InfoAnswer::Run) return product::exitCodeOf(info);
    // The analysis of a large program lives in large tables.
    plat::preferLargePages();
    plat::exitProgram(analyzer::run(plat::programArguments(argc, argv)));
}

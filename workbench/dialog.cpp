/*
 * Draws and runs the File/Destination dialog, whose six fields sit on rows 9 to 14. Each field is
 * tied through kFields to its row, label and hint, and through fieldValue to the session string it
 * edits. dialogStepField edits the focused field with wbEditField and turns a typed host path into
 * its DOS form. commitField then stores the text, derives the dependent names and, when the ending
 * command needs the file, lets verifyNames check the LISP file and the report on disk.
 * dialogNavigate moves the focus afterwards, never past lastField, which leaves out the report row
 * when the destination has none.
 */
#include "workbench/dialog.h"

#include <algorithm>

#include "common/product.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/terminal.h"
#include "workbench/names.h"
#include "workbench/wbfield.h"

namespace wb {

namespace {

plat::Screen& screen() { return plat::Terminal::get().screen(); }
const common::ColourSet& colours() { return common::colours(); }

// Fill character of the shaded background around the dialog and under its shadow.
constexpr uint8_t kShade = 177;
const std::string kDots2 = "\xFA\xFA";

// One dialog row. info() indexes kFields by the enum value, so the entries must stay in
// DialogField order, with rows counting up from 9.
struct FieldInfo {
    DialogField field;
    int row;
    std::string label;
    const char* hint;
};

const FieldInfo kFields[] = {
    {DialogField::MaskField, 9, " File search mask: ",
     "Enter search mask for source file pick menu (defaults to *.LSP)."},
    {DialogField::SourceDirField, 10, " File directory" + kDots2 + ": ",
     "Enter default drive/directory path for source files."},
    {DialogField::ReportDirField, 11, " Report directory: ",
     "Enter default drive/directory path for output report files."},
    {DialogField::FileField, 12, " LISP file name" + kDots2 + ": ",
     "Enter file name of LISP source file to analyze (defaults to .LSP extension)."},
    {DialogField::DestinationField, 13, " Destination\xFA\xFA\xFA\xFA\xFA: ",
     "Destination?              [S]creen  [F]ile  [P]rinter  [B]rowser  [E]ditor"},
    {DialogField::ReportField, 14, " Report file name: ",
     "Enter file name for report (defaults to .RPT extension)."},
};

const FieldInfo& info(DialogField f) { return kFields[static_cast<int>(f)]; }

// Returns a reference, so callers write the session directly. The report field maps to
// st.reportFile in the state, not to the configuration. The fallback after the switch is reached
// only for a value outside the enum.
std::string& fieldValue(Session& s, DialogField f) {
    switch (f) {
    case DialogField::MaskField: return s.cfg.fileMask;
    case DialogField::SourceDirField: return s.cfg.sourceDirectory;
    case DialogField::ReportDirField: return s.cfg.reportDirectory;
    case DialogField::FileField: return s.cfg.lastFile;
    case DialogField::DestinationField: return s.cfg.destination;
    case DialogField::ReportField: return s.st.reportFile;
    }
    return s.cfg.lastFile;
}

// The caption of the dialog's bottom border, kept scrambled like the other notices.
std::string caption() {
    static const unsigned char scrambled[] = {0x7a, 0x16, 0x13, 0x09, 0x0a, 0x7a, 0x29, 0x35, 0x2f, 0x28, 0x39, 0x3f, 0x7a, 0x2d, 0x35, 0x28, 0x31, 0x38, 0x3f, 0x34, 0x39, 0x32, 0x7a};
    std::string out;
    for (unsigned char c : scrambled) out += static_cast<char>(c ^ 0x5A);
    return out;
}

// Row 14 shows the report field only when the destination has one; otherwise the label and value
// area (75 columns from column 3) is blanked so no stale report name stays visible.
void writeRow14(Session& s) {
    plat::Screen& scr = screen();
    if (destinationHasReportField(s.cfg.destination)) {
        scr.writeText(14, 3, info(DialogField::ReportField).label, colours().windowAttr);
        scr.writeText(14, kFieldColumn, plat::padCut(s.st.reportFile, kFieldWidth),
                      colours().windowAttr);
    } else {
        scr.writeText(14, 3, std::string(75, ' '), colours().windowAttr);
    }
}

// The row is blanked before the label and value are written, so a shorter value leaves no tail of
// the old one. The value is padded or cut to the 56-column field width.
void drawFieldRow(Session& s, DialogField f) {
    plat::Screen& scr = screen();
    uint8_t a = colours().windowAttr;
    if (f == DialogField::ReportField) {
        writeRow14(s);
        return;
    }
    scr.writeText(fieldRow(f), 3, std::string(75, ' '), a);
    scr.writeText(fieldRow(f), 3, info(f).label, a);
    scr.writeText(fieldRow(f), kFieldColumn, plat::padCut(fieldValue(s, f), kFieldWidth), a);
}

}  // namespace

int fieldRow(DialogField f) { return info(f).row; }

// Clamps to the field rows and subtracts the first row, e.g. row 12 gives index 3 and row 20 gives
// 5. This relies on the enum order matching kFields.
DialogField fieldAtRow(int row) {
    return static_cast<DialogField>(std::clamp(row, 9, 14) - 9);
}

std::string_view fieldHint(DialogField f) { return info(f).hint; }

// Fields with no error slot get a reference to one static empty string, so the returned reference
// stays valid after the call.
const std::string& pendingMessage(const Session& s, DialogField f) {
    static const std::string none;
    switch (f) {
    case DialogField::SourceDirField: return s.st.sourceDirError;
    case DialogField::ReportDirField: return s.st.reportDirError;
    case DialogField::FileField: return s.st.fileError;
    default: return none;
    }
}

DialogField lastField(const Session& s) {
    return destinationHasReportField(s.cfg.destination) ? DialogField::ReportField
                                                         : DialogField::DestinationField;
}

// Paints the shade above the window and the side margins first, then the frame, the caption and
// the fields. The shadow attribute on column 79 starts at row 9, one row below the frame's top.
void drawDialog(Session& s, bool withBars, bool stopAfterTwoFields, bool blankBottom) {
    plat::Screen& scr = screen();
    const common::ColourSet& c = colours();
    if (withBars) common::drawMenuBar(true, s.cfg);
    scr.fill(3, 1, 7, 80, kShade, c.backgroundAttr);
    for (int row = 8; row <= 15; ++row) {
        scr.writeText(row, 1, std::string(1, char(kShade)), c.backgroundAttr);
        scr.writeText(row, 79, std::string(2, char(kShade)), c.backgroundAttr);
        if (row > 8) scr.setAttr(row, 79, 1, c.shadowAttr);
    }
    // The frame pads the title with one blank on each side.
    common::drawWindow(2, 8, 78, 15, "File/Destination", true);
    // The caption sits on row 15, the frame's bottom border.
    scr.writeText(15, 28, caption(), c.titleAttr);
    drawFieldRow(s, DialogField::MaskField);
    drawFieldRow(s, DialogField::SourceDirField);
    // The early return stops before the lower fields, the margin repaint and the area below the
    // window, because the banner repair needs only the top of the dialog redrawn.
    if (stopAfterTwoFields) return;
    drawFieldRow(s, DialogField::ReportDirField);
    drawFieldRow(s, DialogField::FileField);
    drawFieldRow(s, DialogField::DestinationField);
    writeRow14(s);
    // Margins and shadow on rows 9 to 15 are painted again after the field rows have been written.
    for (int row = 9; row <= 15; ++row) {
        scr.writeText(row, 1, std::string(1, char(kShade)), c.backgroundAttr);
        scr.writeText(row, 79, std::string(2, char(kShade)), c.backgroundAttr);
        scr.setAttr(row, 79, 1, c.shadowAttr);
    }
    // Shade below the window, and on row 16 a shadow from column 3 to 79 under the frame.
    scr.fill(16, 1, 21, 80, kShade, c.backgroundAttr);
    scr.setAttr(16, 3, 77, c.shadowAttr);
    if (blankBottom) scr.fill(22, 1, 25, 80, ' ', c.normalAttr);
}

void redrawScreen(Session& s) { drawDialog(s, true, false, true); }

void drawBannerBox() {
    plat::Screen& scr = screen();
    const common::ColourSet& c = colours();
    for (int row = 5; row <= 8; ++row) scr.writeText(row, 23, std::string(35, ' '), c.windowAttr);
    common::drawWindow(22, 4, 58, 9, "", false);
    common::drawShadow(22, 4, 58, 9);
    static constexpr std::string_view lines[] = {"MIRN AutoLISP Programmer's Toolkit",
                                                 product::kVersionLine, product::kMakerLine,
                                                 "All rights reserved."};
    for (int i = 0; i < 4; ++i) {
        const std::string text(lines[i]);
        // Centres each line in the 35 columns from column 23. For example, "All rights reserved."
        // has 20 characters, giving 23 + 15/2 = column 30.
        int col = 23 + (35 - static_cast<int>(text.size())) / 2;
        scr.writeText(5 + i, col, text, i == 0 ? c.titleAttr : c.windowAttr);
    }
}

void repairBanner(Session& s) {
    // Redraws only the top of the dialog without the bars or the bottom rows. drawFieldRow writes
    // the plain window colour, which is why the highlight has to be put back afterwards.
    drawDialog(s, false, true, false);
    // The field being edited keeps its highlight.
    screen().setAttr(fieldRow(s.st.currentField), 3, 75, colours().selectedAttr);
}

// writeKeepAttr leaves the row's colours alone, so a highlighted field stays highlighted. The
// report value is written only while row 14 shows the report field.
void showField(Session& s, DialogField f) {
    if (f == DialogField::ReportField) {
        if (destinationHasReportField(s.cfg.destination))
            screen().writeKeepAttr(14, kFieldColumn, plat::padCut(s.st.reportFile, kFieldWidth));
        return;
    }
    screen().writeKeepAttr(fieldRow(f), kFieldColumn, plat::padCut(fieldValue(s, f), kFieldWidth));
}

void checkDirectoryPath(Session& s, DialogField f) {
    common::showHelpLine("Checking path.  Please wait...");
    std::string& dir = fieldValue(s, f);
    std::string path = dir;
    // Drops one trailing backslash but keeps a lone "\" and a drive root. For example, "C:\LISP\"
    // becomes "C:\LISP", while "C:\" stays as it is.
    if (path.size() > 1 && path.back() == '\\' && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    path = plat::cleanPathName(path);
    // The drive letter is taken only when the second character is a colon; 0 asks getDir for the
    // current drive.
    char drive = path.size() >= 2 && path[1] == ':' ? path[0] : 0;
    std::string& error = f == DialogField::SourceDirField ? s.st.sourceDirError : s.st.reportDirError;
    std::string back;
    // The path counts as valid only if it can be made current and then read back. On failure the
    // field keeps the typed text and gets the pending error.
    if (plat::changeDir(path) != 0 || plat::getDir(drive, back) != 0) {
        error = f == DialogField::SourceDirField
                    ? "Invalid path.  Enter drive/directory path for source files."
                    : "Invalid path.  Enter drive/directory path for report files.";
    } else {
        // Stores the form the system reads back, fitted and ending in a backslash, and clears the
        // error, so the field shows the resolved path.
        dir = plat::addBackSlash(fittedPath(back));
        error.clear();
        showField(s, f);
    }
    // Both branches end by returning to the starting drive and directory, so the check never
    // leaves the process in the checked directory.
    plat::selectDrive(s.st.startDrive);
    plat::changeDir(s.st.startDirectory);
    common::showHelpLine("");
}

Verification verifyLispFile(std::string_view path) {
    Verification v;
    // A name with no file name part returns Missing without touching the disk or the help line.
    if (!hasFileNamePart(path)) return v;
    plat::Screen& scr = screen();
    // The cursor is saved here and put back at the end, so the help line written during the check
    // does not leave it elsewhere.
    int row = scr.cursorRow(), col = scr.cursorCol();
    common::showHelpLine("File verification.  Please wait...");
    plat::DosFile f;
    const int opened = f.open(path, plat::DosFile::Mode::Read);
    char header[27];
    size_t got = 0;
    // Only "not found" errors count as Missing. Any other open error, or a failed read, is
    // Unreadable and keeps the DOS code for the message.
    if (opened == plat::dosError::FileNotFound || opened == plat::dosError::PathNotFound) {
        v.result = SourceCheck::Missing;
    } else if (opened != 0 || f.read(header, sizeof header, got) != 0) {
        v.result = SourceCheck::Unreadable;
        v.dosCode = f.result();
    } else {
        // Protected only when all 27 bytes were read and match the header in any case. A shorter
        // file counts as Plain.
        const bool protectedHeader = got == sizeof header &&
                                     plat::upCase(std::string_view(header, got)) ==
                                         "AUTOCAD PROTECTED LISP FILE";
        v.result = protectedHeader ? SourceCheck::Protected : SourceCheck::Plain;
    }
    f.close();
    scr.setCursor(row, col);
    return v;
}

// A Plain result gives an empty string, so committing a readable file clears the file's pending
// error.
std::string verificationMessage(const Verification& v) {
    switch (v.result) {
    case SourceCheck::Missing:
        return "File not found.  Enter file name of LISP source file to analyze.";
    case SourceCheck::Unreadable:
        return plat::dosErrorText(v.dosCode) +
               " error.  Enter file name of LISP source file to analyze.";
    case SourceCheck::Protected: return "File is a protected LISP file (encrypted).";
    case SourceCheck::Plain: break;
    }
    return "";
}

void verifyNames(Session& s) {
    WorkbenchState& st = s.st;
    // The file is checked only when its name differs from the last one verified, so repeated
    // commits of the same name do not touch the disk again.
    if (s.cfg.lastFile != st.lastVerifiedFile) {
        const Verification v = verifyLispFile(s.cfg.lastFile);
        // Only a Plain file counts as verified. For a name without a file name part the
        // verification is Missing and fileError keeps whatever it held.
        st.fileVerified = v.result == SourceCheck::Plain;
        // A name without a file name part waits for one without a message.
        if (v.result != SourceCheck::Missing || hasFileNamePart(s.cfg.lastFile))
            st.fileError = verificationMessage(v);
    }
    const std::string& d = s.cfg.destination;
    // Destinations other than these three never keep a report, so the flags are reset at every
    // call.
    if (d != "FILE" && d != "EDITOR" && d != "BROWSER") {
        st.reportCleared = true;
        st.reportExists = false;
    } else if (st.reportFile != st.lastVerifiedReport) {
        if (destinationHasReportField(d) && plat::fileExists(st.reportFile)) {
            st.reportExists = true;
            st.reportCleared = false;
        } else {
            st.reportExists = false;
            st.reportCleared = true;
        }
    }
    // Both names are recorded even when no check ran, so the next call compares against the
    // current values.
    st.lastVerifiedFile = s.cfg.lastFile;
    st.lastVerifiedReport = st.reportFile;
}

void commitField(Session& s, DialogField f, const std::string& text, bool verify, bool show) {
    common::Configuration& cfg = s.cfg;
    WorkbenchState& st = s.st;
    // Re-derives the LISP name and then the report name from it, in that order, so the report
    // follows the file.
    auto deriveLisp = [&] {
        cfg.lastFile = deriveLispFileName(s);
        if (show) showField(s, DialogField::FileField);
        deriveReportFileName(s);
        if (show) showField(s, DialogField::ReportField);
    };
    switch (f) {
    case DialogField::MaskField:
        cfg.fileMask = completeMask(text);
        if (show) showField(s, f);
        break;
    case DialogField::SourceDirField:
    case DialogField::ReportDirField: {
        bool source = f == DialogField::SourceDirField;
        std::string& dir = source ? cfg.sourceDirectory : cfg.reportDirectory;
        // An empty completed directory falls back to the starting directory with a backslash
        // added.
        std::string value = completeDirectory(text);
        if (value.empty()) value = plat::addBackSlash(st.startDirectory);
        bool changed = value != dir;
        dir = value;
        // The report directory is always redisplayed, the source directory only when show is set.
        if (show || !source) showField(s, f);
        // The disk check and the name derivation run only when the value changed, so committing an
        // unchanged directory keeps its earlier pending error.
        if (changed) {
            checkDirectoryPath(s, f);
            if (source) {
                deriveLisp();
            } else {
                deriveReportFileName(s);
                if (show) showField(s, DialogField::ReportField);
            }
        }
        break;
    }
    case DialogField::FileField:
        // A new file name drops the typed report name, so deriveLisp builds the report name again
        // from the file.
        if (text != cfg.lastFile) st.reportFileName.clear();
        cfg.lastFile = plat::cut(text, common::kPathLength);
        deriveLisp();
        break;
    case DialogField::DestinationField: {
        bool changed = text != cfg.destination;
        cfg.destination = text;
        if (show) showField(s, f);
        if (changed) {
            // The destination rules run only on a change, and row 14 is redrawn because the report
            // field may appear or vanish.
            applyDestinationRules(s);
            if (show) writeRow14(s);
        }
        break;
    }
    case DialogField::ReportField: {
        const std::string previous = st.reportFileName;
        st.reportFileName = text;
        deriveReportFileName(s);
        // The wildcard test is made on the derived report name, after the typed text has been
        // combined into it.
        if (plat::nameHasWildcard(st.reportFile)) {
            // No file can be named with a wildcard: the name typed is refused, the last one stays.
            common::showPrompt(kWildcardReportMessage, true, colours().windowAttr);
            st.reportFileName = previous;
            deriveReportFileName(s);
        }
        if (show) showField(s, f);
        break;
    }
    }
    // Verification runs last, after every derived name is in place.
    if (verify) verifyNames(s);
}

namespace {

bool isPathField(DialogField f) {
    return f == DialogField::SourceDirField || f == DialogField::ReportDirField ||
           f == DialogField::FileField || f == DialogField::ReportField;
}

// A typed host path in the DOS form the dialog works with. False, after saying why, when it
// names no folder or is too deep for any free drive letter; the field keeps its last value.
bool takeTypedPath(DialogField f, std::string& text) {
    // Non-path fields pass through unchanged.
    if (!isPathField(f)) return true;
    // The file and report fields pass their default extension to userPath; the directory fields
    // pass none.
    const std::string_view ext = f == DialogField::FileField     ? "lsp"
                                 : f == DialogField::ReportField ? "rpt"
                                                                 : "";
    const plat::UserPath typed = plat::userPath(text, ext);
    switch (typed.kind) {
    case plat::UserPathKind::Dos: return true;
    // A host path is replaced by its DOS form; a path already in DOS form is kept as typed.
    case plat::UserPathKind::Host: text = typed.dos; return true;
    case plat::UserPathKind::NotFound:
        common::showPrompt(kTypedPathNotFoundMessage, true, colours().windowAttr);
        return false;
    case plat::UserPathKind::TooDeep:
        common::showPrompt(plat::kTooDeepMessage, true, colours().windowAttr);
        return false;
    }
    return false;
}

}  // namespace

common::Command dialogStepField(Session& s) {
    plat::Screen& scr = screen();
    const common::ColourSet& c = colours();
    WorkbenchState& st = s.st;
    // Only the row that lost the focus goes back to the plain colour; the new row is highlighted
    // below.
    if (st.currentField != st.previousField)
        scr.setAttr(fieldRow(st.previousField), 3, 75, c.windowAttr);
    scr.fill(22, 1, 24, 80, ' ', c.normalAttr);
    DialogField f = st.currentField;
    // Both branches give st.reportFile for the report field, because fieldValue maps it there too.
    std::string value = f == DialogField::ReportField ? st.reportFile : fieldValue(s, f);
    const std::string& pending = pendingMessage(s, f);
    // A pending error takes the help line's place instead of the field's hint.
    common::showHelpLine(pending.empty() ? fieldHint(f) : std::string_view(pending));
    scr.setAttr(fieldRow(f), 3, 75, c.selectedAttr);

    WbFieldOptions o;
    o.dialog = true;
    o.programBar = &s.cfg;
    o.bannerPending = &st.bannerPending;
    o.repairBanner = &repairBanner;
    o.session = &s;
    if (f == DialogField::DestinationField) {
        o.kind = WbFieldKind::Destination;
    } else {
        o.typeOver = true;
        if (f == DialogField::FileField) {
            // The cursor starts on the first character after the last backslash, counted from 1.
            // For example, "C:\LISP\A.LSP" has its last backslash at index 7, so the cursor starts
            // at 9, on the "A".
            size_t slash = value.find_last_of('\\');
            o.startCursor = slash == std::string::npos ? 1 : static_cast<int>(slash) + 2;
        }
    }
    o.hostPaths = isPathField(f);
    common::Command cmd = wbEditField(value, kFieldColumn, fieldRow(f), kFieldWidth,
                                      kFieldWidth, o);
    // The field just edited becomes the previous field, so the next step knows which row to
    // unhighlight.
    st.previousField = st.currentField;
    // A refused path keeps the stored value on screen, and the command is dropped, so nothing runs
    // on a rejected name.
    if (!takeTypedPath(f, value)) {
        showField(s, f);
        cmd.code = command::None;
        return cmd;
    }
    // Before the File command the typed name is only stored, cleaned and cut, without derivation
    // or verification; the pick window commits the final choice itself.
    if (cmd.code == command::File && st.sourceDirError.empty() && f == DialogField::FileField) {
        s.cfg.lastFile = plat::cut(upcaseClean(value), common::kPathLength);
        showField(s, f);
    } else {
        // Verification runs only for commands that use the source file. Plain navigation commits
        // without touching the disk.
        bool verify = cmd.code == command::Check || cmd.code == command::Analyze ||
                      cmd.code == command::Browse || cmd.code == command::Edit ||
                      cmd.code == command::Shell || isUserProgramCommand(cmd.code);
        commitField(s, f, value, verify, true);
    }
    return cmd;
}

void dialogNavigate(Session& s, const common::Command& c) {
    using namespace common::cmd;
    WorkbenchState& st = s.st;
    DialogField last = lastField(s);
    int cur = static_cast<int>(st.currentField);
    switch (c.code) {
    // Up from the first field wraps to the last visible one, and Down or Enter from the last wraps
    // to the first.
    case Up:
        st.currentField = st.currentField == DialogField::MaskField
                              ? last
                              : static_cast<DialogField>(cur - 1);
        break;
    case Down:
    case Enter:
        st.currentField = st.currentField == last ? DialogField::MaskField
                                                  : static_cast<DialogField>(cur + 1);
        break;
    case PgUp: st.currentField = DialogField::MaskField; break;
    case PgDn: st.currentField = last; break;
    // A click counts only inside the field area. Row 14 counts only while the report field is
    // shown.
    case LeftClick:
        if (c.row >= 9 && c.row <= 14 && c.column >= 2 && c.column <= 79 &&
            (c.row < 14 || last == DialogField::ReportField))
            st.currentField = fieldAtRow(c.row);
        break;
    default: break;
    }
    // Moves the focus back to the last field when it lies beyond it, for example on the report
    // field after the destination lost its report.
    if (static_cast<int>(st.currentField) > static_cast<int>(last)) st.currentField = last;
}

}  // namespace wb

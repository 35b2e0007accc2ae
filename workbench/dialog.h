// The File/Destination dialog: drawing, one field edit with its commit, directory checks and
// the verification of the LISP file.
#pragma once
#include <string>
#include <string_view>

#include "common/furniture.h"
#include "workbench/state.h"

namespace wb {

inline constexpr int kFieldColumn = 22;
inline constexpr int kFieldWidth = 56;
// Shown, waiting for a key, when a report name holds a wildcard ('*' or '?').
inline constexpr std::string_view kTypedPathNotFoundMessage = "Path not found.  Press any key.";
inline constexpr std::string_view kWildcardReportMessage =
    "Invalid report file name.  Press any key.";

int fieldRow(DialogField f);
DialogField fieldAtRow(int row);
// The hint of a field on the help line.
std::string_view fieldHint(DialogField f);
// The field's pending message (empty when it has none).
const std::string& pendingMessage(const Session& s, DialogField f);
// The last field: ReportField for FILE and EDITOR, else DestinationField.
DialogField lastField(const Session& s);

// Draws the dialog: the two bars first when asked; stops after the first two fields when
// asked (repairing the rows under the start-up banner); blanks rows 22..25 when asked.
void drawDialog(Session& s, bool withBars, bool stopAfterTwoFields, bool blankBottom);
// The whole workbench screen: bars, dialog with all fields, rows 22..25 blank.
void redrawScreen(Session& s);
// The start-up banner box over the dialog (rows 4..9, columns 22..58, with a shadow).
void drawBannerBox();
void repairBanner(Session& s);

// Writes a field's value on its row (keeping the row's colours).
void showField(Session& s, DialogField f);

// Commits a field's edited text: cleans and completes it, checks directories, derives the
// names; with verify, verifies the LISP file and the report as the obstacles need.
void commitField(Session& s, DialogField f, const std::string& text, bool verify, bool show);
// Makes the directory current and reads it back (C:\LISP\..\OLD is stored as C:\OLD\); on
// failure the field's pending message is set and the text stays.
void checkDirectoryPath(Session& s, DialogField f);

enum class SourceCheck {
    Missing,      // no file of that name (or no file name part)
    Unreadable,   // there, but it cannot be opened or read: dosCode says why
    Protected,    // an encrypted AutoCAD LISP file
    Plain,
};
struct Verification {
    SourceCheck result = SourceCheck::Missing;
    int dosCode = 0;
};
// Opens the file for reading only (a read-only source is a source like any other) and looks
// for the 27-byte header "AUTOCAD PROTECTED LISP FILE" in any case.
Verification verifyLispFile(std::string_view path);
// The help line of a LISP file that failed verification.
std::string verificationMessage(const Verification& v);
// The verification run of a commit (file, then report), setting the pending flags.
void verifyNames(Session& s);

// Edits the focused field once and commits it (the field part of a dialog step). Returns the
// command that ended the edit.
common::Command dialogStepField(Session& s);
// Moves the focus for Up, Down, Enter, PgUp, PgDn and left clicks on rows 9..14.
void dialogNavigate(Session& s, const common::Command& c);

}  // namespace wb

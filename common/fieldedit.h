// The one-line field editor of setup (and the editing keys the workbench's dialog shares):
// free text, numbers, and choice fields that take one of a few fixed words.
#pragma once
#include <string>
#include <string_view>

#include "common/config.h"
#include "common/furniture.h"

namespace common {

enum class FieldKind {
    YesNoField,       // YES NO
    YesNoListField,   // YES NO LIST
    SortField,        // NAME SIZE TIME
    PortField,        // LPT1 LPT2 COM1 COM2
    SwapField,        // EMS XMS DISK
    SourceTextField,  // AUTO CP437
    ReportTextField,  // UTF-8 CP437
    NumberField,      // digits
    TextField,        // any printable characters
};

// The hint of a choice kind on kHelpRow and its first column ("" and 0 for text kinds).
std::string_view fieldHint(FieldKind kind);
int fieldHintColumn(FieldKind kind);

// Program-wide editor state.
bool insertMode();                 // false (overwrite) at the start of every field
void setInsertMode(bool on);
bool pageOpen();                   // true: page mode; false: question mode (on kPromptRow)
void setPageOpen(bool open);

struct FieldOptions {
    int startCursor = 1;           // first cursor position, from 1
    bool typeOver = false;         // the first printable key replaces cursor..end
    FieldKind kind = FieldKind::TextField;
    bool escUndoesFirst = true;    // Esc on a changed value restores it and stays
    bool ignoreBarClicks = false;  // false: clicks on rows 1 and 2 become their commands
    // The user-program bar for row-2 clicks (barStart/barEnd); none: row-2 clicks stay clicks.
    const Configuration* programBar = nullptr;
    // Typed letters keep their case (command lines for Linux programs, where case matters);
    // otherwise they are upper-cased as DOS names are.
    bool keepCase = false;
};

// Edits value in place at (column, row), showing displayWidth characters of at most
// maxLength. Returns the command that ended the edit: Enter, F10, Up, PgUp, Down, PgDn, a left
// click (with its position) or Esc. The value comes back without leading and trailing blanks.
Command editField(std::string& value, int column, int row, int displayWidth, int maxLength,
                  const FieldOptions& options);

}  // namespace common

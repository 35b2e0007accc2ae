// The workbench's variant of the field editor: the same editing keys as setup's, with the
// workbench's own choice fields (destination, overwrite, sort, yes/no) and, in the dialog,
// commands: function keys, Ctrl-F keys and clicks on the menu and user-program bars end the
// field with their command.
#pragma once
#include <string>

#include "common/furniture.h"
#include "workbench/state.h"

namespace wb {

enum class WbFieldKind { Text, Destination, Overwrite, Sort, YesNo };

struct WbFieldOptions {
    WbFieldKind kind = WbFieldKind::Text;
    int startCursor = 1;
    bool typeOver = false;
    // Dialog fields: commands end the field, Esc undoes the changes and editing goes on, a
    // left click elsewhere ends the field. Questions: no commands, Esc ends (a cancel).
    bool dialog = false;
    const common::Configuration* programBar = nullptr;   // row-2 clicks (dialog only)
    // The start-up banner: while *bannerPending the first read waits at most 2.5 seconds;
    // then repairBanner() redraws what the box covered and the flag is cleared. The key that
    // ended the wait is used as usual.
    bool* bannerPending = nullptr;
    void (*repairBanner)(Session&) = nullptr;
    Session* session = nullptr;
    // Path fields: while the text is a host path (it holds '/' or begins with '~') typed
    // letters keep their case, since host names differ by case; DOS paths are upper-cased.
    bool hostPaths = false;
};

// The words of a choice kind in the order the space bar steps through them.
const std::vector<std::string>& choiceWords(WbFieldKind kind);
// The word a letter (upper case) chooses, or "" when it chooses none.
std::string choiceForLetter(WbFieldKind kind, char letter);
// The word under a left click on the caller's prompt row, or "" (also for other rows).
std::string choiceAtClick(WbFieldKind kind, int row, int column);
// The word after this one (the first when it is none of them).
std::string nextChoice(WbFieldKind kind, const std::string& word);

common::Command wbEditField(std::string& value, int column, int row, int displayWidth,
                            int maxLength, const WbFieldOptions& options);

}  // namespace wb

// The File command (F3, Alt-F, its menu-bar entry): the source file pick window.
#pragma once
#include "workbench/state.h"

namespace wb {

// Runs the File command on the session:
// - session.cfg: sourceDirectory (the directory listed first), lastFile (the name the window
//   starts on), fileMask, currentSortOrder; the picked directory and file are committed to
//   the dialog's SourceDirField and FileField (commitField, without showing them; the file
//   with verification).
// - session.st: sourceDirError (set: the window does not open), startDrive/startDirectory
//   (made current again after each change of directory), mouseActive, and pendingCommand:
//   on return it holds the command key that ended the window when that is Check, Analyze,
//   Browse, Edit or a user program (the caller then carries it out at once), else None.
// The caller redraws nothing: the command redraws the whole screen before it returns.
void runFileCommand(Session& session);

}  // namespace wb

// Start-up, the main loop, command collection, the commands that are not launches (Help,
// Options, Exit) and the exit sequence.
#pragma once
#include <string>
#include <vector>

#include "workbench/state.h"

namespace wb {

// Start-up steps 1..10 (no screen yet): arguments, program directory, session fields,
// configuration, swap target and file. False when the swap space cannot be had.
bool startUp(Session& s, const std::vector<std::string>& args);
// One dialog step: the field part, then the command part. Returns the command asked for.
int dialogStep(Session& s);
// Runs dialog steps until Check, Analyze or Exit is asked for and may run.
void collectCommand(Session& s);
// The whole program after startUp; returns the exit code.
int runWorkbench(Session& s);

// Puts the mouse pointer at a column and row (start-up, after setup ran).
void movePointer(Session& s, int column, int row);
// Where the mouse pointer is: the last mouse event's position, or where it was put since.
void pointerPosition(const Session& s, int& column, int& row);

// The tail MIRNSU is started with: "WB", and the mouse column and row when the mouse is on.
std::string setupTail(bool mouseActive, int column, int row);
// Leaves MIRN.SCR (in the run-time folder of the program directory) with the one load line
// of lastFile (not rewritten when already right), or deletes it when lastFile names no file.
// Errors are ignored.
void writeLoadScript(const std::string& programDirectory, const std::string& lastFile);

}  // namespace wb

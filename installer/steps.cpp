/*
 * Runs the installer's later dialogue steps in turn: three settings questions, the ACAD.PGP and
 * ACAD.LSP edits, the generated files and the closing screen. Each step clears the dialogue area,
 * explains with a block of lines, asks through answerPrompt, numberPrompt or directoryPrompt, and
 * logs its result. The file steps gather the backups each file operation reports into one list for
 * closingStep. Any failing file operation ends the installer through Session::fileError, which
 * does not return, so later lines of a step run only after success.
 */
#include "installer/steps.h"

#include "installer/dirprompt.h"
#include "installer/input.h"
#include "platform/dos.h"
#include "platform/paths.h"

namespace mirnin {

namespace {

// Clearing first makes the explanation start on row 3, so prompt rows such as 8 or 9 fall just
// below it.
void explain(Session& session, std::initializer_list<const char*> lines) {
    session.clearDialog();
    for (const char* line : lines) session.say(line);
}

// Only Y or N is accepted; the default letter is the answer taken when the user just confirms.
bool yes(Session& session, int row, const std::string& question, char defaultLetter) {
    return answerPrompt(session, row, question, "YN", defaultLetter) == 'Y';
}

// The question for one file found by the search (an existing file only; a file still to be
// created is a yes), then the "Installing" line when the answer is yes.
bool confirmFile(Session& session, size_t index, size_t count, const std::string& file,
                 const char* kind) {
    // A file that does not exist yet is not asked about: the function goes straight to the
    // "Installing" line and returns true.
    if (plat::fileExists(file)) {
        session.clearDialog();
        // The index is zero-based, so the first of three files reads "File (1) of (3)".
        session.say(" File (" + plat::longToString(static_cast<long long>(index + 1)) + ") of (" +
                    plat::longToString(static_cast<long long>(count)) + ") " + kind +
                    " files found.");
        if (!yes(session, 4, "Install MIRN in " + file + "? [Y/n]", 'Y')) return false;
    }
    session.clearDialog();
    session.say(" Installing MIRN in " + file + "...");
    // The screen is flushed so the "Installing" line shows while the slower file work runs.
    session.terminal().update();
    return true;
}

// A file operation failed: the installer ends with the step number. Else its backups are
// noted for the closing screen.
void check(Session& session, const FileOutcome& outcome, std::vector<Backup>& backups) {
    // fileError does not return, so the backups are recorded only when the step is 0.
    if (outcome.step != 0) session.fileError(outcome.step, outcome.state);
    backups.insert(backups.end(), outcome.backups.begin(), outcome.backups.end());
}

void writeGenerated(Session& session, const std::string& programDir, const char* name,
                    const std::string& bytes) {
    const std::string path = plat::addBackSlash(programDir) + name;
    // Checked before writing, so the error line says whether an older file was left as it was or
    // no file was made.
    const bool existed = plat::fileExists(path);
    if (int step = writeGeneratedFile(path, bytes))
        session.fileError(step, {" " + path + (existed ? " is unchanged." : " was not created.")});
    session.log(std::string(" ") + name + " created in " + programDir + ".");
}

}  // namespace

void memoryReserveStep(Session& session, IntegrationSettings& settings) {
    explain(session,
            {" You can specify the amount of memory released to MIRN when run from non-386",
             " versions of AutoCAD by setting the memory reserve field of the MIRN! command",
             " in the ACAD.PGP file.  This field is of no importance to AutoCAD 386, which",
             " ignores the value and gives maximum memory.  We recommend an initial setting",
             " of 280000 bytes for non-386 versions.  If you analyze large AutoLISP files",
             " you can increase it as much as 450000 bytes.  The minimum is 240000 bytes."});
    // Six-digit field limited to 240000..640000, with the current value offered as the default.
    settings.memoryReserve =
        numberPrompt(session, 9, "MIRN memory reserve:", 6, settings.memoryReserve, 240000, 640000);
    session.log(" Memory reserve set to " + plat::longToString(settings.memoryReserve) + " bytes.");
}

void mouseStep(Session& session, IntegrationSettings& settings) {
    explain(session,
            {" With certain digitizer mouse drivers it is necessary to reinitialize the",
             " driver after running mouse driven programs such as MIRN from within AutoCAD.",
             " If your AutoCAD cursor crosshairs disappear after running MIRN, you need",
             " to answer YES to this option."});
    settings.mouseReinit =
        yes(session, 8, "Do you want to reinitialize the driver after running MIRN? [y/N]", 'N');
    // The plotter question follows only a yes; after a no, plotterDriver keeps whatever value it
    // had.
    if (!settings.mouseReinit) {
        session.log(" No reinitialization of digitizer/mouse driver.");
        return;
    }
    session.log(" Digitizer/mouse driver to be reinitialized after MIRN use.");
    explain(session,
            {" Our digitizer/mouse reinitialization involves starting and canceling a plot.",
             " For this method to work, we need to know if you have AutoCAD configured with",
             " a plotter driver.  Although AutoCAD's default plotter driver is \"None\", you",
             " may have a plotter driver configured even if you have no plotter attached."});
    settings.plotterDriver =
        yes(session, 8, "Do you have AutoCAD configured with a plotter driver? [Y/n]", 'Y');
}

void loadPromptStep(Session& session, IntegrationSettings& settings) {
    explain(session,
            {" MIRN features automatic AutoLISP file loading when run from AutoCAD.  When",
             " you exit MIRN back into AutoCAD, a prompt will ask if you want to load the",
             " file which was last analyzed.  You can configure this prompt to default to",
             " either \"Yes\" or \"No\"."});
    settings.loadDefaultYes =
        yes(session, 8, "Load prompt defaults to \"Yes\" or \"No\"? [Y/n]", 'Y');
    session.log(settings.loadDefaultYes ? " Load prompt defaults to \"Yes\"."
                                        : " Load prompt defaults to \"No\".");
}

// dirs is taken by value, so a directory added from the prompt stays local to this step.
std::string pgpStep(Session& session, std::vector<std::string> dirs,
                    const std::string& programDir, const IntegrationSettings& settings,
                    std::vector<Backup>& backups) {
    explain(session,
            {" Your ACAD.PGP file(s) will now be automatically edited to add the required",
             " MIRN command line, unless you choose to manually install MIRN per the",
             " instructions in the MIRN User's Manual.  We recommend that you allow the",
             " automatic installation to continue.  If you continue, you will be asked for",
             " confirmation for each ACAD.PGP file found on your system.  MIRN will save a",
             " backup of each original, named ACAD_PGP.OLD."});
    bool installed = false;
    std::string last;
    // Declining here skips the whole loop, so the step returns "" and logs that nothing was
    // installed.
    if (yes(session, 9, "Continue with automatic ACAD.PGP installation? [Y/n]", 'Y')) {
        if (dirs.empty()) {
            explain(session,
                    {" An ACAD.PGP file was not found on your system.  Enter a drive/directory where",
                     " one can be created (preferably your AutoCAD system directory)."});
            // With no ACAD.PGP found, the one directory the user names is the only one processed;
            // the program directory is offered as the default.
            dirs.push_back(directoryPrompt(session, {"ACAD.PGP", programDir, "", false, false}));
        }
        // The command line is built once and written into every confirmed file.
        const std::string entry = pgpEntryLine(programDir, settings.memoryReserve);
        for (size_t i = 0; i < dirs.size(); ++i) {
            // Set before the confirmation, so the result is the last directory offered even when
            // its file was declined.
            last = dirs[i];
            const std::string file = plat::addBackSlash(dirs[i]) + "ACAD.PGP";
            if (!confirmFile(session, i, dirs.size(), file, "ACAD.PGP")) continue;
            check(session, installInPgp(dirs[i], entry), backups);
            // One confirmed file is enough for the log line to say MIRN was installed.
            installed = true;
        }
    }
    session.log(installed ? " MIRN installed in ACAD.PGP file(s)."
                          : " MIRN not installed in ACAD.PGP file(s).");
    return last;
}

void lspStep(Session& session, std::vector<std::string> dirs, const std::string& lastPgpDir,
             const std::string& programDir, IntegrationSettings& settings,
             std::vector<Backup>& backups) {
    explain(session,
            {" Your ACAD.LSP file(s) will now be automatically edited to add the small MIRN",
             " interface routine, unless you choose to manually install MIRN per instructions",
             " in the MIRN User's Manual, or choose to manually load MIRN each time it is",
             " used.  We recommend that you allow the automatic installation to continue. If",
             " you continue, you will be asked for confirmation for each ACAD.LSP file found",
             " on your system.  MIRN saves a backup of each original, named ACAD_LSP.OLD."});
    bool installed = false;
    if (yes(session, 9, "Continue with automatic ACAD.LSP installation? [Y/n]", 'Y')) {
        explain(session,
                {" When editing your ACAD.LSP files, this installation program can automatically",
                 " remove older MIRN installations and (perhaps) other conflicting routines with",
                 " names identical to those MIRN uses (CE, CC, Kbr???, etc).  If you prefer, you",
                 " can disable this feature and manually edit your files to check for and remove",
                 " any conflicting routines.  Regardless, MIRN saves a backup of each original",
                 " as ACAD_LSP.OLD."});
        // Asked once, before the loop, and applied to every existing ACAD.LSP edited below.
        settings.removeOld =
            yes(session, 9, "Do you want MIRN to remove the old functions? [Y/n]", 'Y');
        if (dirs.empty()) {
            explain(session,
                    {" An ACAD.LSP file was not found on your system.  Enter a drive/directory where",
                     " one can be created (preferably your AutoCAD system directory)."});
            // The default offered is the last ACAD.PGP directory, so both files can end up side by
            // side.
            dirs.push_back(directoryPrompt(session, {"ACAD.LSP", lastPgpDir, "", false, false}));
        }
        const std::vector<std::string> block = blockLines(settings, programDir);
        for (size_t i = 0; i < dirs.size(); ++i) {
            const std::string file = plat::addBackSlash(dirs[i]) + "ACAD.LSP";
            // Recorded before confirmFile, which only asks, to choose between creating the file
            // and editing it.
            const bool exists = plat::fileExists(file);
            if (!confirmFile(session, i, dirs.size(), file, "ACAD.LSP")) continue;
            if (!exists) {
                check(session, createAcadLsp(dirs[i], block), backups);
                installed = true;
                continue;
            }
            bool isProtected = false;
            // A non-zero step from the protection test ends the installer at once.
            if (int step = testProtected(dirs[i], isProtected)) session.fileError(step);
            // A protected file is left untouched and not counted as installed; the user must press
            // a key before the next file.
            if (isProtected) {
                session.clearDialog();
                session.say(" " + file + " is a protected file.");
                session.say(" The demand loading routines for MIRN's lisp interface cannot be installed");
                session.say(" in this file.  You can still manually load MIRN by typing (LOAD\"MIRN\") at");
                session.say(" the AutoCAD command prompt.");
                session.say("");
                session.say(" Press any key to continue.");
                session.readKey();
                continue;
            }
            const FileOutcome outcome = editAcadLsp(dirs[i], block, settings.removeOld);
            // A named routine means its parentheses did not balance; the installer ends here,
            // before the outcome's backups are recorded and without the closing screen.
            if (!outcome.routine.empty()) {
                session.clearDialog();
                session.say("");
                session.say(" Found parentheses error in existing " + outcome.routine +
                            " routine in your ACAD.LSP file.");
                session.say(" Manually remove " + outcome.routine +
                            " from your ACAD.LSP file and run MIRNIN again.");
                session.endAtRow(23);
            }
            check(session, outcome, backups);
            installed = true;
        }
    }
    session.log(installed ? " MIRN installed in ACAD.LSP file(s)."
                          : " MIRN not installed in ACAD.LSP file(s).");
}

// The three files are written in this order; a failure ends the installer, so later files are not
// written.
void generatedFilesStep(Session& session, const std::string& programDir,
                        const IntegrationSettings& settings) {
    writeGenerated(session, programDir, "MIRN.LSP",
                   joinLines(blockLines(settings, programDir)));
    writeGenerated(session, programDir, "MIRNXM.SCR", xmScriptText(settings.plotterDriver));
    writeGenerated(session, programDir, "MIRN.BAT", batchText(programDir));
}

void closingStep(Session& session, const std::vector<Backup>& backups) {
    session.clearDialog();
    session.say(" Installation is complete.  If you wish to print a record of this installation,");
    session.say(" make sure your printer is ready and press [Shift-PrintScrn].");
    session.say("");
    // When the rows left are too few, the last of them says how many more there are.
    const size_t room = static_cast<size_t>(session.dialogRowsLeft());
    if (!backups.empty() && room > 0) {
        // When the backups don't fit, one row is kept for the summary: with 4 rows and 6 backups,
        // 3 are listed and the last row says "3 more".
        const size_t shown = backups.size() <= room ? backups.size() : room - 1;
        for (size_t i = 0; i < shown; ++i) session.say(backupLine(backups[i]));
        if (shown < backups.size())
            session.say(" " + plat::longToString(static_cast<long long>(backups.size() - shown)) +
                        " more backups lie beside their files.");
    }
    // Never returns; the cursor is left on row 23, below the dialogue and log areas.
    session.endAtRow(23);
}

}  // namespace mirnin

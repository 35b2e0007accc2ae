// MIRNIN: copies the programs into their directory, finds AutoCAD's ACAD.PGP and ACAD.LSP,
// hooks the workbench into them and writes MIRN.LSP, MIRNXM.SCR and MIRN.BAT. Run by hand;
// takes no arguments; always ends with exit code 0.
#include "common/product.h"
#include "installer/acadfiles.h"
#include "installer/copyfiles.h"
#include "installer/dirprompt.h"
#include "installer/input.h"
#include "installer/search.h"
#include "installer/session.h"
#include "installer/steps.h"
#include "platform/dos.h"
#include "platform/fsidentity.h"
#include "platform/paths.h"
#include "platform/terminal.h"

namespace {

using mirnin::Session;

// Equal text, ignoring case, decides at once. Otherwise the folder identities are compared, so two
// spellings of one folder match. A folder that cannot be looked up never matches.
bool sameFolder(const std::string& a, const std::string& b) {
    if (plat::upCase(a) == plat::upCase(b)) return true;
    plat::FolderInfo fa, fb;
    return plat::folderInfo(a, fa) == plat::dosError::Ok &&
           plat::folderInfo(b, fb) == plat::dosError::Ok && fa.id == fb.id;
}

// Only 'C' selects Configuration. Enter alone takes the default, Installation.
mirnin::Mode askMode(Session& session) {
    session.clearDialog();
    session.say(" Welcome to the MIRN v2.11 Installation/Configuration program.  If you are");
    session.say(" installing MIRN for the first time or updating an older version of MIRN,");
    session.say(" choose Installation.  If you have previously installed MIRN v2.11 and wish");
    session.say(" to modify its defaults, choose Configuration.");
    session.say("");
    return mirnin::answerPrompt(session, 8, "Installation or Configuration? [I/c]", "IC", 'I') == 'C'
               ? mirnin::Mode::Configuration
               : mirnin::Mode::Installation;
}

// The names are looked up relative to the current directory. For any name that is missing, the
// abort message is shown and endAtRow(23) is called.
void checkProgramFiles(Session& session) {
    for (const char* name :
         {"MIRNAN.EXE", "MIRNWB.EXE", "MIRNSU.EXE", "MIRNCK.EXE", "MIRNIN.EXE"}) {
        if (plat::fileExists(name)) continue;
        session.clearDialog();
        session.say("");
        session.say(" Installation requires the following files to be present in the default");
        session.say(" directory:  MIRNWB.EXE, MIRNSU.EXE, MIRNAN.EXE, MIRNCK.EXE, MIRNIN.EXE.");
        session.say(" One or more is missing - INSTALLATION ABORTED.");
        session.endAtRow(23);
    }
}

// In Configuration, the start directory replaces the search's default when it holds MIRNWB.EXE.
// The answer must hold MIRNWB.EXE and cannot be created. In Installation, any directory is
// accepted and may be created.
std::string chooseProgramDirectory(Session& session, mirnin::Mode mode, std::string defaultDir) {
    session.clearDialog();
    if (mode == mirnin::Mode::Configuration) {
        if (plat::fileExists(plat::addBackSlash(session.startDir()) + "MIRNWB.EXE"))
            defaultDir = session.startDir();
        session.say(" Re-configuration requires that we know the name of the directory in which");
        session.say(" the MIRN files were previously installed. (for example, C:\\MIRN)");
        return mirnin::directoryPrompt(session, {"MIRN", defaultDir, "MIRNWB.EXE", false, false});
    }
    session.say(" MIRN should be installed in its own directory.  (example, C:\\MIRN or");
    session.say(" C:\\ACAD\\MIRN).  If necessary, the directory can be created for you.");
    return mirnin::directoryPrompt(session, {"MIRN", defaultDir, "", true, false});
}

}  // namespace

namespace {

// Refused extra arguments mean any command-line argument other than those answerInfoArguments
// recognises stops the program before it runs.
constexpr product::ProgramInfo kProgramInfo{
    "",
    "The MIRN installer. Run it in the folder that holds the MIRN programs: it copies them\n"
    "into a folder of their own and hooks the workbench into AutoCAD's ACAD.PGP and ACAD.LSP,\n"
    "or changes that configuration. It asks before each step and takes no arguments.\n",
    product::ExtraArguments::Refused};

}  // namespace

int main(int argc, char** argv) {
    // Checked before anything is drawn or searched: an argument meant for another program must
    // never start an installation.
    const product::InfoAnswer info = product::answerInfoArguments(argc, argv, kProgramInfo);
    // Informational or refused arguments end here with their own exit code.
    if (info != product::InfoAnswer::Run) return product::exitCodeOf(info);
    plat::Terminal& terminal = plat::Terminal::get();
    Session session(terminal);
    session.paintScreen();
    // Keys typed before the screen appears are thrown away, so they cannot answer the first
    // question.
    session.discardTypeAhead();

    const mirnin::Mode mode = askMode(session);
    if (mode == mirnin::Mode::Installation) checkProgramFiles(session);

    mirnin::SearchResult search;
    // The drive search runs before the directory question because the MIRNWB.EXE folder it finds
    // becomes that question's default.
    mirnin::searchDrives(session, search);
    const std::string programDir = chooseProgramDirectory(session, mode, search.programDir);

    // No copying happens in Configuration, or when the program directory is the start directory,
    // since each file would be its own target.
    if (mode == mirnin::Mode::Configuration || sameFolder(programDir, session.startDir())) {
        session.setBanner("CHANGING CONFIGURATION  " + session.dateText());
    } else {
        session.setBanner("MIRN INSTALLATION TO " + programDir + "  " + session.dateText());
        mirnin::copyDistribution(session, programDir);
        session.log(" MIRN files installed in " + programDir);
    }

    // The order matters: the memory, mouse and load-prompt steps fill settings before the PGP, LSP
    // and generated-file steps use it. pgpStep's result is passed to lspStep. The backups gathered
    // by both go to closingStep.
    mirnin::IntegrationSettings settings;
    mirnin::memoryReserveStep(session, settings);
    mirnin::mouseStep(session, settings);
    mirnin::loadPromptStep(session, settings);
    std::vector<mirnin::Backup> backups;
    const std::string lastPgp =
        mirnin::pgpStep(session, search.pgpDirs, programDir, settings, backups);
    mirnin::lspStep(session, search.lspDirs, lastPgp, programDir, settings, backups);
    mirnin::generatedFilesStep(session, programDir, settings);
    // Falling off the end of main returns 0.
    mirnin::closingStep(session, backups);
}

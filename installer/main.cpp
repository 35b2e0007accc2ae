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

bool SameFolder(const std::string& a, const std::string& b) {
    if (plat::upCase(a) == plat::upCase(b)) return true;
    plat::FolderInfo fa, fb;
    return plat::folderInfo(a, fa) == plat::dosError::Ok &&
           plat::folderInfo(b, fb) == plat::dosError::Ok && fa.id == fb.id;
}

mirnin::Mode AskMode(Session& session) {
    session.ClearDialog();
    session.Say(" Welcome to the MIRN v2.11 Installation/Configuration program.  If you are");
    session.Say(" installing MIRN for the first time or updating an older version of MIRN,");
    session.Say(" choose Installation.  If you have previously installed MIRN v2.11 and wish");
    session.Say(" to modify its defaults, choose Configuration.");
    session.Say("");
    return mirnin::AnswerPrompt(session, 8, "Installation or Configuration? [I/c]", "IC", 'I') == 'C'
               ? mirnin::Mode::Configuration
               : mirnin::Mode::Installation;
}

void CheckProgramFiles(Session& session) {
    for (const char* name :
         {"MIRNAN.EXE", "MIRNWB.EXE", "MIRNSU.EXE", "MIRNCK.EXE", "MIRNIN.EXE"}) {
        if (plat::fileExists(name)) continue;
        session.ClearDialog();
        session.Say("");
        session.Say(" Installation requires the following files to be present in the default");
        session.Say(" directory:  MIRNWB.EXE, MIRNSU.EXE, MIRNAN.EXE, MIRNCK.EXE, MIRNIN.EXE.");
        session.Say(" One or more is missing - INSTALLATION ABORTED.");
        session.EndAtRow(23);
    }
}

std::string ChooseProgramDirectory(Session& session, mirnin::Mode mode, std::string defaultDir) {
    session.ClearDialog();
    if (mode == mirnin::Mode::Configuration) {
        if (plat::fileExists(plat::addBackSlash(session.startDir()) + "MIRNWB.EXE"))
            defaultDir = session.startDir();
        session.Say(" Re-configuration requires that we know the name of the directory in which");
        session.Say(" the MIRN files were previously installed. (for example, C:\\MIRN)");
        return mirnin::DirectoryPrompt(session, {"MIRN", defaultDir, "MIRNWB.EXE", false, false});
    }
    session.Say(" MIRN should be installed in its own directory.  (example, C:\\MIRN or");
    session.Say(" C:\\ACAD\\MIRN).  If necessary, the directory can be created for you.");
    return mirnin::DirectoryPrompt(session, {"MIRN", defaultDir, "", true, false});
}

}  // namespace

namespace {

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
    if (info != product::InfoAnswer::Run) return product::exitCodeOf(info);
    plat::Terminal& terminal = plat::Terminal::get();
    Session session(terminal);
    session.PaintScreen();
    session.DiscardTypeAhead();

    const mirnin::Mode mode = AskMode(session);
    if (mode == mirnin::Mode::Installation) CheckProgramFiles(session);

    mirnin::SearchResult search;
    mirnin::SearchDrives(session, search);
    const std::string programDir = ChooseProgramDirectory(session, mode, search.programDir);

    if (mode == mirnin::Mode::Configuration || SameFolder(programDir, session.startDir())) {
        session.SetBanner("CHANGING CONFIGURATION  " + session.DateText());
    } else {
        session.SetBanner("MIRN INSTALLATION TO " + programDir + "  " + session.DateText());
        mirnin::CopyDistribution(session, programDir);
        session.Log(" MIRN files installed in " + programDir);
    }

    mirnin::IntegrationSettings settings;
    mirnin::MemoryReserveStep(session, settings);
    mirnin::MouseStep(session, settings);
    mirnin::LoadPromptStep(session, settings);
    std::vector<mirnin::Backup> backups;
    const std::string lastPgp =
        mirnin::PgpStep(session, search.pgpDirs, programDir, settings, backups);
    mirnin::LspStep(session, search.lspDirs, lastPgp, programDir, settings, backups);
    mirnin::GeneratedFilesStep(session, programDir, settings);
    mirnin::ClosingStep(session, backups);
}

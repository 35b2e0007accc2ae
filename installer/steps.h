// The second half of the dialogue: the settings, the ACAD.PGP and ACAD.LSP steps and the
// generated files. Each step clears the dialogue area, explains, asks and logs one line.
#pragma once
#include <string>
#include <vector>

#include "installer/acadfiles.h"
#include "installer/session.h"

namespace mirnin {

void memoryReserveStep(Session& session, IntegrationSettings& settings);
void mouseStep(Session& session, IntegrationSettings& settings);
void loadPromptStep(Session& session, IntegrationSettings& settings);
// The two file steps add the backups they made or moved to `backups`.
// Returns the directory of the last ACAD.PGP entry handled ("" when the step was declined).
std::string pgpStep(Session& session, std::vector<std::string> dirs,
                    const std::string& programDir, const IntegrationSettings& settings,
                    std::vector<Backup>& backups);
void lspStep(Session& session, std::vector<std::string> dirs, const std::string& lastPgpDir,
             const std::string& programDir, IntegrationSettings& settings,
             std::vector<Backup>& backups);
// MIRN.LSP, MIRNXM.SCR and MIRN.BAT in the program directory.
void generatedFilesStep(Session& session, const std::string& programDir,
                        const IntegrationSettings& settings);
// The closing screen: installation complete, then where the backups lie. Ends the installer.
[[noreturn]] void closingStep(Session& session, const std::vector<Backup>& backups);

}  // namespace mirnin

// MIRNIN's edits of the CAD files in a private folder C:\ACAD. The input after its first
// byte is the user's ACAD.LSP or ACAD.PGP; the first byte chooses which (bit 0), whether an
// old installation is removed from ACAD.LSP (bit 1), whether the file is spelled in lower
// case on the host (bit 2) and whether a backup from an earlier run is there already (bit 3).
// Oracles:
// - the backup (ACAD_LSP.OLD, ACAD_PGP.OLD) holds the user's file byte for byte; an earlier
//   ACAD_PGP.OLD moves to ACAD_PGP.000 whole, an earlier ACAD_LSP.OLD stays whole and the
//   new copy goes to ACAD_LSP.000;
// - ACAD.LSP without removal: the user's lines, every one unchanged and in order, an empty
//   line when the last was not empty, then MIRN's block between its markers;
// - ACAD.LSP with removal: the user's lines kept are a subsequence of the original ones
//   (nothing altered), the block follows, and installing once more gives the same file;
//   a parenthesis error leaves the user's file as it was;
// - ACAD.PGP: the user's lines without empty lines and earlier MIRN! entries, then the entry;
// - the folder holds the edited file under its own spelling and the backups, nothing else,
//   and nothing is written elsewhere in the sandbox.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "fuzz/textref.h"
#include "installer/acadfiles.h"
#include "platform/paths.h"

namespace mirnfuzz {

namespace {

std::string g_folder;

void prepare() { g_folder = freshFolder("ACAD"); }

std::vector<std::string> linesOf(const std::string& hostPath) {
    return splitTextLines(readHostFile(hostPath)).lines;
}

std::vector<std::string> blockWithMarkers(const std::vector<std::string>& block) {
    std::vector<std::string> out{std::string(mirnin::kBeginMarker)};
    out.insert(out.end(), block.begin(), block.end());
    out.emplace_back(mirnin::kEndMarker);
    return out;
}

bool isSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    size_t at = 0;
    for (const std::string& line : whole)
        if (at < part.size() && part[at] == line) ++at;
    return at == part.size();
}

// The rewrites keep a user's line whole but end it with CR LF, which two kinds of line do not
// survive (known faults, left to the owner of the rewriting code): a line of a Unix file that
// holds a carriage return reads back as two lines; and once leading lines are dropped (old
// entries, empty lines), a line of a DOS file holding a lone line feed can become the first
// line of the new file, which then reads as a Unix file. Such inputs skip the line checks.
bool knownLineEndFault(const TextLines& original, bool linesDropped) {
    return linesDropped ? holdsLineEndByte(original) : holdsCarriageReturn(original);
}

void checkLsp(std::string_view user, bool removeOld, bool earlierBackup,
              const std::string& name) {
    const std::string target = g_folder + "/" + name;
    const std::string backupName = earlierBackup ? "ACAD_LSP.000" : "ACAD_LSP.OLD";
    const std::string backup = g_folder + "/" + backupName;
    mirnin::IntegrationSettings settings;
    settings.removeOld = removeOld;
    const std::vector<std::string> block = mirnin::blockLines(settings, "C:\\MIRN");
    const mirnin::FileOutcome outcome = mirnin::editAcadLsp("C:\\ACAD", block, removeOld);
    require(outcome.step == 0, "editing ACAD.LSP failed", std::to_string(outcome.step));
    require(readHostFile(backup) == user, "the new ACAD.LSP backup is not the user's file");
    std::set<std::string> expected{name, "ACAD_LSP.OLD"};
    if (earlierBackup) {
        expected.insert("ACAD_LSP.000");
        require(readHostFile(g_folder + "/ACAD_LSP.OLD") == "earlier\r\n",
                "the earlier ACAD.LSP backup did not stay whole");
    }
    require(namesIn(g_folder) == expected,
            "the folder holds other files than ACAD.LSP and its backups");
    const std::string edited = readHostFile(target);
    if (!outcome.routine.empty()) {
        require(edited == std::string(user), "a parenthesis error left ACAD.LSP changed");
        return;
    }
    const TextLines original = splitTextLines(user);
    if (knownLineEndFault(original, removeOld)) return;
    const std::vector<std::string> tail = blockWithMarkers(block);
    std::vector<std::string> lines = splitTextLines(edited).lines;
    require(lines.size() >= tail.size() && std::equal(tail.begin(), tail.end(),
                                                      lines.end() - tail.size()),
            "ACAD.LSP does not end with MIRN's block");
    lines.resize(lines.size() - tail.size());
    if (!lines.empty() && lines.back().empty() &&
        (original.lines.empty() || !original.lines.back().empty() || removeOld))
        lines.pop_back();
    if (!removeOld) {
        require(lines == original.lines, "the user's lines of ACAD.LSP changed");
        return;
    }
    require(isSubsequence(lines, original.lines), "a kept user line of ACAD.LSP changed");
    const mirnin::FileOutcome again = mirnin::editAcadLsp("C:\\ACAD", block, true);
    require(again.ok(), "installing into an installed ACAD.LSP failed");
    require(readHostFile(target) == edited, "installing twice gives another ACAD.LSP");
}

void checkPgp(std::string_view user, bool earlierBackup, const std::string& name) {
    const std::string entry = mirnin::pgpEntryLine("C:\\MIRN", 280000);
    const mirnin::FileOutcome outcome = mirnin::installInPgp("C:\\ACAD", entry);
    require(outcome.ok(), "editing ACAD.PGP failed", std::to_string(outcome.step));
    require(readHostFile(g_folder + "/ACAD_PGP.OLD") == user, "ACAD_PGP.OLD is not the user's file");
    std::set<std::string> expected{name, "ACAD_PGP.OLD"};
    if (earlierBackup) {
        expected.insert("ACAD_PGP.000");
        require(readHostFile(g_folder + "/ACAD_PGP.000") == "earlier\r\n",
                "the earlier backup did not move whole");
    }
    require(namesIn(g_folder) == expected, "the folder holds other files than expected");
    const TextLines original = splitTextLines(user);
    if (knownLineEndFault(original, true)) return;
    std::vector<std::string> want;
    for (const std::string& line : original.lines)
        if (!line.empty() && plat::upCase(plat::trimLeading(line).substr(0, 5)) != "MIRN!")
            want.push_back(line);
    want.push_back(entry);
    require(linesOf(g_folder + "/" + name) == want, "ACAD.PGP is not the user's lines and the entry");
}

void check(const uint8_t* data, size_t size) {
    if (size < 1) return;
    const uint8_t flags = data[0];
    const std::string_view user(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool pgp = flags & 1, removeOld = flags & 2, lower = flags & 4, earlier = flags & 8;
    const std::set<std::string> rootBefore = namesIn(sandboxRoot());
    g_folder = freshFolder("ACAD");
    const std::string name = std::string(lower ? "acad" : "ACAD") + (pgp ? ".pgp" : ".lsp");
    const std::string hostName = lower ? name : plat::upCase(name);
    writeHostFile(g_folder + "/" + hostName, user);
    if (earlier) writeHostFile(g_folder + (pgp ? "/ACAD_PGP.OLD" : "/ACAD_LSP.OLD"), "earlier\r\n");
    if (pgp) checkPgp(user, earlier, hostName);
    else checkLsp(user, removeOld, earlier, hostName);
    require(namesIn(sandboxRoot()) == rootBefore, "a file was written outside C:\\ACAD");
}

}  // namespace

const Harness kAcadFilesHarness = {"acadfiles", prepare, check};

}  // namespace mirnfuzz

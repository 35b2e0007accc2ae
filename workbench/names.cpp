/*
 * Turns names typed in the dialog into the paths the workbench uses. It cleans and upper-cases
 * them, fits them to kPathLength and completes directories and masks. It derives the LISP and
 * report file names from the session's directories and destination, and writes the AutoLISP load
 * line. applyDestinationRules sets st.reportFile per destination, deriving it where a report file
 * name is needed.
 */
#include "workbench/names.h"

#include <optional>

#include "platform/dos.h"
#include "platform/paths.h"

namespace wb {

std::string upcaseClean(std::string_view name) {
    return plat::cleanPathName(plat::upCase(name));
}

// A path too long is shortened by plat::fitDosPath, or cut when that fails; a trailing backslash
// is kept, so a folder stays a folder.
std::string fittedPath(std::string_view path) {
    if (path.size() <= common::kPathLength) return std::string(path);
    std::optional<std::string> fitted = plat::fitDosPath(path);
    if (!fitted) return plat::cut(path, common::kPathLength);
    return path.back() == '\\' ? plat::addBackSlash(*fitted) : *fitted;   // a folder stays one
}

bool hasFileNamePart(std::string_view path) { return !plat::justFileName(path).empty(); }

bool destinationHasReportField(std::string_view destination) {
    return destination == "FILE" || destination == "EDITOR";
}

// Examples: "c" becomes C:\, "d:" becomes D:\, and "c:\work" becomes C:\WORK\.
std::string completeDirectory(std::string_view text) {
    std::string dir(text);
    if (dir.size() == 1)
        dir += ":\\";
    else if (dir.size() == 2 && dir[1] == ':')
        dir += '\\';
    dir = plat::upCase(dir);
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    return plat::cut(dir, common::kPathLength);
}

std::string completeMask(std::string_view text) {
    // Only the file-name part is kept, at most 12 characters; nothing left gives *.LSP.
    std::string mask = plat::cut(plat::justFileName(upcaseClean(text)), 12);
    return mask.empty() ? std::string("*.LSP") : mask;
}

namespace {

// A name split as the dialog needs it: directory part (with its backslash) and file name part.
struct SplitName {
    std::string dir;
    std::string name;
    bool hasDir = false;
    bool noName = true;
};

SplitName splitCleaned(std::string_view text) {
    SplitName out;
    if (text.empty()) return out;
    std::string cleaned = upcaseClean(text);
    out.dir = plat::addBackSlash(plat::justPathName(cleaned));
    out.hasDir = !out.dir.empty();
    out.name = plat::justFileName(cleaned);
    out.noName = out.name.empty();
    return out;
}

}  // namespace

std::string deriveLispFileName(const Session& s) {
    SplitName n = splitCleaned(s.cfg.lastFile);
    if (!n.noName) n.name = plat::defaultExtension(n.name, "LSP");
    std::string result;
    if (!s.cfg.sourceDirectory.empty() && s.st.sourceDirError.empty() && (!n.hasDir || n.noName))
        result = s.cfg.sourceDirectory + n.name;
    else if (n.hasDir)
        result = n.dir + n.name;
    else
        result = n.name;
    return fittedPath(result);
}

void deriveReportFileName(Session& s) {
    const std::string& dest = s.cfg.destination;
    bool haveFile = hasFileNamePart(s.cfg.lastFile);
    // Of the destinations without a report field, only BROWSER sets reportFile: the report
    // directory plus the LISP name with extension BRZ.
    if (!destinationHasReportField(dest)) {
        if (dest == "BROWSER") {
            if (haveFile && !s.cfg.reportDirectory.empty() && s.st.reportDirError.empty())
                s.st.reportFile = fittedPath(
                    s.cfg.reportDirectory +
                    plat::forceExtension(plat::justFileName(s.cfg.lastFile), "BRZ"));
            else
                s.st.reportFile.clear();
        }
        return;
    }
    if (!haveFile) s.st.reportFileName.clear();
    SplitName n = splitCleaned(s.st.reportFileName);
    std::string name = n.name;
    if (n.noName && haveFile)
        name = plat::forceExtension(plat::justFileName(s.cfg.lastFile), "RPT");
    std::string result;
    if (s.st.reportDirError.empty() && (!n.hasDir || n.noName))
        result = s.cfg.reportDirectory + name;
    else if (n.hasDir)
        result = n.dir + name;
    else
        result = name;
    // The RPT default is added only to a result with a file name part, so a bare directory stays
    // one.
    if (hasFileNamePart(result)) result = plat::defaultExtension(result, "RPT");
    s.st.reportFile = fittedPath(result);
}

// An unrecognised destination leaves both report fields as they are.
void applyDestinationRules(Session& s) {
    const std::string& dest = s.cfg.destination;
    if (destinationHasReportField(dest)) {
        s.st.reportFile.clear();
        deriveReportFileName(s);
    } else if (dest == "BROWSER") {
        s.st.reportFileName.clear();
        s.st.reportFile.clear();
        deriveReportFileName(s);
    } else if (dest == "SCREEN") {
        s.st.reportFile = "CON";
        s.st.reportFileName.clear();
    } else if (dest == "PRINTER") {
        s.st.reportFile = s.cfg.printerPort.empty() ? std::string("LPT1") : s.cfg.printerPort;
        s.st.reportFileName.clear();
    }
}

std::string loadLine(std::string_view lispFile) {
    std::string path(lispFile);
    // Backslashes become forward slashes because a backslash inside an AutoLISP string is an
    // escape: C:\SRC\P.LSP gives (LOAD"C:/SRC/P.LSP").
    for (char& c : path)
        if (c == '\\') c = '/';
    return "(LOAD\"" + path + "\")";
}

}  // namespace wb

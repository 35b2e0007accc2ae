/*
 * Writes MIRN.SCR: each file name becomes a LOAD line with forward slashes, the lines are joined
 * with CR LF and written in one call, and the first failing DOS code is returned.
 */
#include "analyzer/mirnscr.h"

#include "platform/dos.h"

namespace analyzer {

std::string loadLine(const std::string& fileName) {
    std::string name = fileName;
    for (char& c : name)
        if (c == '\\') c = '/';
    return "(LOAD\"" + name + "\")";
}

int writeMirnScr(const std::string& path, const std::vector<std::string>& fileNames) {
    plat::DosFile file;
    int rc = file.open(path, plat::DosFile::Mode::Write);
    if (rc != 0) return rc;
    std::string text;
    for (const std::string& name : fileNames) text += loadLine(name) + "\r\n";
    rc = file.write(text);
    if (rc != 0) return rc;
    return file.close();
}

}  // namespace analyzer

#include "analyzer/externals.h"

#include <algorithm>

#include "analyzer/reserved.h"
#include "analyzer/tables.h"
#include "platform/paths.h"
#include "platform/textlines.h"

namespace analyzer {

namespace {

std::string trimControls(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<uint8_t>(s[b]) <= 32) ++b;
    while (e > b && static_cast<uint8_t>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

}  // namespace

bool readExternalFile(std::string_view path, std::vector<std::string>& names) {
    std::vector<std::string> lines;
    if (plat::readTextLines(path, lines) != 0) return false;
    for (const auto& raw : lines) {
        std::string name = plat::upCase(trimControls(raw));
        if (name.size() > 20) name.resize(20);
        if (name.empty() || name[0] == ';' || isReserved(name)) continue;
        names.push_back(std::move(name));
    }
    return true;
}

void loadExternalSymbols(const AnalyzerSettings& settings, AnalysisTables& tables) {
    std::vector<std::string> names;
    readExternalFile(settings.programDirectory + "EXTERNAL.SYM", names);
    if (!settings.sourceFile.empty())
        readExternalFile(plat::forceExtension(settings.sourceFile, "SYM"), names);
    names.insert(names.end(), tables.externalList.begin(), tables.externalList.end());
    std::sort(names.begin(), names.end());
    tables.externalList = std::move(names);
}

bool isExternal(const AnalysisTables& tables, std::string_view upperName) {
    return std::binary_search(tables.externalList.begin(), tables.externalList.end(),
                              upperName,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

}  // namespace analyzer

/*
 * Reads external-symbol list files into entries and keeps them in ExternalSymbols for lookup.
 * Plain names go into one hash table, and patterns go into another keyed by prefix. A sorted list
 * of the distinct prefix lengths limits a lookup to one probe per length. When a name is listed
 * twice, Symbol wins over Value, so a name may be called if any line allows it.
 */
#include "analyzer/externals.h"

#include <algorithm>

#include "analyzer/reserved.h"
#include "analyzer/tables.h"
#include "platform/paths.h"
#include "platform/textlines.h"

namespace analyzer {

namespace {

std::string_view trimControls(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<uint8_t>(s[b]) <= 32) ++b;
    while (e > b && static_cast<uint8_t>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

// The entry a list line gives; false for a line that names nothing.
bool entryOfLine(std::string_view line, ExternalEntry& entry) {
    std::string_view text = trimControls(line);
    if (text.empty() || text[0] == ';') return false;
    entry.kind = ExternalKind::Symbol;
    if (text[0] == '!') {
        entry.kind = ExternalKind::Value;
        text = trimControls(text.substr(1));
    }
    // "!  foo*" gives a Value pattern with prefix "FOO". "*DOC*" stays a plain name because it
    // begins with '*', and a lone "*" is too short to be a pattern.
    entry.pattern = text.size() > 1 && text.back() == '*' && text.front() != '*';
    if (entry.pattern) text.remove_suffix(1);
    entry.name = plat::upCase(text.substr(0, kExternalNameLength));
    if (entry.name.empty()) return false;
    // Reserved names are dropped only from plain lines; a pattern's prefix may be reserved.
    return entry.pattern || !isReserved(entry.name);
}

}  // namespace

void ExternalSymbols::addTo(Table& table, const std::string& name, ExternalKind kind) {
    auto [it, added] = table.emplace(name, kind);
    // Listed both ways, the name may be called as well as read.
    if (!added && kind == ExternalKind::Symbol) it->second = kind;
}

void ExternalSymbols::add(const ExternalEntry& entry) {
    if (!entry.pattern) {
        addTo(plain_, entry.name, entry.kind);
        return;
    }
    addTo(prefixes_, entry.name, entry.kind);
    // lower_bound keeps prefixLengths_ ascending and free of duplicates.
    auto at = std::lower_bound(prefixLengths_.begin(), prefixLengths_.end(), entry.name.size());
    if (at == prefixLengths_.end() || *at != entry.name.size())
        prefixLengths_.insert(at, entry.name.size());
}

bool ExternalSymbols::names(std::string_view upperName, ExternalUse use) const {
    const std::string_view name = upperName.substr(0, kExternalNameLength);
    if (auto it = plain_.find(name); it != plain_.end() && allows(it->second, use)) return true;
    // Lengths are ascending, so the first prefix that allows the use decides. With "AB" as a Value
    // pattern and "ABC" as a Symbol pattern, a call of ABCD skips AB and matches ABC.
    for (size_t length : prefixLengths_) {
        if (length > name.size()) break;
        auto it = prefixes_.find(name.substr(0, length));
        if (it != prefixes_.end() && allows(it->second, use)) return !isReserved(name);
    }
    return false;
}

bool readExternalFile(std::string_view path, std::vector<ExternalEntry>& entries) {
    std::vector<std::string> lines;
    if (plat::readTextLines(path, lines) != 0) return false;
    ExternalEntry entry;
    // The same entry is reused for every line; entryOfLine rewrites its kind, pattern and name
    // each time.
    for (const auto& line : lines)
        if (entryOfLine(line, entry)) entries.push_back(entry);
    return true;
}

bool isExternal(const AnalysisTables& tables, std::string_view upperName, ExternalUse use) {
    return tables.externals.names(upperName, use);
}

}  // namespace analyzer

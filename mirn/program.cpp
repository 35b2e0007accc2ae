#include "mirn/program.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/textlines.h"

namespace mirn {

namespace fs = std::filesystem;

namespace {

// Lines of generated code or data can be long; MIRNAN's limit comes from DOS memory.
constexpr int32_t kLongestLine = 1 << 20;

bool isLispFile(const fs::path& p) {
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".lsp";
}

// The system's reason when a file cannot be opened for reading; "" when it can.
std::string unreadableReason(const std::string& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::strerror(EISDIR);
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return std::strerror(errno != 0 ? errno : EIO);
    std::fclose(f);
    if (!fs::is_regular_file(path, ec)) return "not a regular file";
    return {};
}

// The .lsp files under a folder in name order: an explicit stack of folders still to list,
// each listed sorted, its entries pushed in reverse so that the first name comes out first.
void addFolder(const fs::path& root, std::vector<std::string>& out,
               std::vector<InputError>& errors) {
    struct Entry {
        fs::path path;
        bool folder;
    };
    std::vector<Entry> stack{{root, true}};
    while (!stack.empty()) {
        Entry e = std::move(stack.back());
        stack.pop_back();
        if (!e.folder) {
            out.push_back(e.path.lexically_normal().string());   // "./a.lsp" as "a.lsp"
            continue;
        }
        std::error_code ec;
        fs::directory_iterator it(e.path, ec);
        if (ec) {
            errors.push_back({e.path.string(), ec.message()});
            continue;
        }
        std::vector<Entry> entries;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            const fs::directory_entry& d = *it;
            const std::string name = d.path().filename().string();
            std::error_code ignored;
            if (d.is_directory(ignored) && !d.is_symlink(ignored)) {
                if (name.front() != '.') entries.push_back({d.path(), true});
            } else if (isLispFile(d.path())) {
                entries.push_back({d.path(), false});
            }
        }
        if (ec) errors.push_back({e.path.string(), ec.message()});
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.path.filename() < b.path.filename(); });
        for (auto i = entries.rbegin(); i != entries.rend(); ++i) stack.push_back(std::move(*i));
    }
}

// An included file's host path, relative to the current folder when the program's files
// were named so.
std::string shownPath(const std::string& hostPath, bool relative) {
    std::error_code ec;
    if (!relative) return hostPath;
    const fs::path rel = fs::path(hostPath).lexically_proximate(fs::current_path(ec));
    return ec || rel.empty() ? hostPath : rel.string();
}

std::string failureText(analyzer::FailKind kind) {
    using analyzer::FailKind;
    switch (kind) {
    case FailKind::None: return {};
    case FailKind::FileNotFound: return "file not found";
    case FailKind::LineTooLong:
        return "a line longer than " + std::to_string(kLongestLine) + " characters";
    case FailKind::ReadError: return "error reading file";
    case FailKind::OutOfMemory: return "out of memory";
    case FailKind::UserAbort: return "analysis interrupted";
    default: return "unexpected analysis failure";
    }
}

// The host that counts the files started, to name the one a failure concerns; the host it
// wraps watches the same tables.
class CountingHost : public analyzer::AnalysisHost {
public:
    explicit CountingHost(analyzer::AnalysisHost& inner) : inner_(inner) { escStride_ = 4096; }
    bool escPressed() override { return inner_.escPressed(); }
    void refreshCounters() override {
        share();
        inner_.refreshCounters();
    }
    void showFileStarted(const std::string& name) override {
        ++started;
        share();
        inner_.showFileStarted(name);
    }
    void finalAnalysisStart(int32_t defined) override { inner_.finalAnalysisStart(defined); }
    void finalAnalysisStep() override { inner_.finalAnalysisStep(); }
    void finalAnalysisDone() override { inner_.finalAnalysisDone(); }
    size_t started = 0;

private:
    void share() {
        if (tables() != nullptr && inner_.tables() != tables()) inner_.watch(*tables());
    }
    analyzer::AnalysisHost& inner_;
};

// A folder in the DOS form the analysis works with (as the platform shows the host folder:
// drive, 8.3 names); the host path when no drive holds it.
std::string dosFolder(const std::string& hostDir) {
    std::error_code ec;
    const fs::path abs = fs::absolute(hostDir, ec);
    if (ec) return hostDir;
    return plat::toDosPath(abs.lexically_normal().string()).value_or(hostDir);
}

// The name a file is given to the analysis: its folder's DOS form and its name upper-cased,
// exactly as an include directive beside it is resolved (the analysis takes a file met
// twice under one name once), so a file both named and included is analyzed once.
std::string analysisName(const std::string& hostPath) {
    std::error_code ec;
    const fs::path abs = fs::absolute(hostPath, ec).lexically_normal();
    if (ec || !abs.has_filename()) return hostPath;
    const auto dir = plat::toDosPath(abs.parent_path().string());
    if (!dir) return hostPath;
    return plat::addBackSlash(*dir) + plat::upCase(abs.filename().string());
}

bool startsWithNoCase(std::string_view text, size_t at, std::string_view word) {
    if (text.size() - at < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
    return true;
}

}  // namespace

void Suppressions::addLine(std::string_view text, int32_t line) {
    for (size_t semi = text.find(';'); semi != std::string_view::npos;
         semi = text.find(';', semi + 1)) {
        size_t i = text.find_first_not_of("; \t", semi);
        if (i == std::string_view::npos || !startsWithNoCase(text, i, "mirn:")) continue;
        i = text.find_first_not_of(" \t", i + 5);
        if (i == std::string_view::npos || !startsWithNoCase(text, i, "ignore")) continue;
        i += 6;
        const bool file = startsWithNoCase(text, i, "-file");
        if (file) i += 5;
        Kinds kinds{};
        bool any = false;
        // The kinds, separated by commas or blanks; other words are left alone.
        while (i < text.size()) {
            i = text.find_first_not_of(", \t", i);
            if (i == std::string_view::npos) break;
            const size_t end = std::min(text.find_first_of(", \t", i), text.size());
            if (auto kind = kindNamed(text.substr(i, end - i))) {
                kinds[static_cast<size_t>(*kind) - 1] = true;
                any = true;
            }
            i = end;
        }
        if (!any) continue;
        empty_ = false;
        if (file) {
            for (size_t k = 0; k < kinds.size(); ++k) wholeFile_[k] = wholeFile_[k] || kinds[k];
        } else {
            lines_.emplace_back(line, kinds);
        }
        return;
    }
}

bool Suppressions::silences(WarningKind kind, int32_t line) const {
    const auto k = static_cast<size_t>(kind) - 1;
    if (wholeFile_[k]) return true;
    auto it = std::lower_bound(lines_.begin(), lines_.end(), line,
                               [](const auto& entry, int32_t l) { return entry.first < l; });
    return it != lines_.end() && it->first == line && it->second[k];
}

Suppressions textSuppressions(std::string_view text) {
    Suppressions s;
    int32_t number = 1;
    for (size_t at = 0; at < text.size(); ++number) {
        const size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (line.find(';') != std::string_view::npos) s.addLine(line, number);
        at = end + 1;
    }
    return s;
}

Suppressions readSuppressions(const std::string& analyzedName) {
    Suppressions s;
    plat::DosFile in;
    if (in.open(analyzedName, plat::DosFile::Mode::Read) != 0) return s;
    plat::LineReader reader(in);
    std::string line;
    for (int32_t number = 1;; ++number) {
        const auto status = reader.next(line);
        if (status == plat::LineReader::Status::End || status == plat::LineReader::Status::Error)
            break;
        if (line.find(';') != std::string::npos) s.addLine(line, number);
    }
    return s;
}

ProgramFiles collectFiles(std::span<const std::string> paths) {
    ProgramFiles program;
    std::vector<std::string> found;
    for (const std::string& p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec))
            addFolder(p, found, program.errors);
        else
            found.push_back(p);
    }
    // An unreadable file is an error of its own and left out, so the others are still checked.
    std::set<fs::path> seen;
    for (std::string& f : found) {
        if (std::string reason = unreadableReason(f); !reason.empty()) {
            program.errors.push_back({f, reason});
            continue;
        }
        std::error_code ec;
        fs::path id = fs::weakly_canonical(f, ec);
        if (ec) id = f;
        if (seen.insert(id).second) program.files.push_back(std::move(f));
    }
    return program;
}

namespace {

// Within a file its warnings come by line, as a reader goes through it (the analysis gives
// them by kind, as the report lists them); the files keep their order.
void sortByLineInEachFile(std::vector<Diagnostic>& list) {
    for (auto from = list.begin(); from != list.end();) {
        const auto to = std::find_if(from, list.end(),
                                     [&](const Diagnostic& d) { return d.path != from->path; });
        std::stable_sort(from, to, [](const Diagnostic& a, const Diagnostic& b) {
            return a.line < b.line;
        });
        from = to;
    }
}

}  // namespace

ProgramCheck checkProgram(const Settings& settings, const std::vector<std::string>& files,
                          analyzer::AnalysisHost& host, const Buffers* buffers) {
    analyzer::AnalysisSettings a;
    for (const std::string& dir : settings.includePath) a.includePath.push_back(dosFolder(dir));
    a.externalLists.push_back(plat::programDirectory() + "EXTERNAL.SYM");
    a.externalLists.insert(a.externalLists.end(), settings.externalLists.begin(),
                           settings.externalLists.end());
    a.includeBesideFile = true;
    a.longestLine = kLongestLine;
    // By the name the analysis gets: the path the file was named by.
    std::map<std::string, std::string, std::less<>> named;
    std::vector<std::string> names;
    for (const std::string& f : files) {
        names.push_back(analysisName(f));
        named.emplace(names.back(), f);
    }
    // A buffer stands in by the file's absolute host path.
    auto bufferFor = [&](const std::string& fullName) -> const std::string* {
        auto it = named.find(fullName);
        std::optional<std::string> host;
        if (it != named.end()) host = it->second;
        else host = plat::toHostPath(fullName);
        if (!host) return nullptr;
        std::error_code ec;
        const fs::path abs = fs::absolute(*host, ec).lexically_normal();
        auto b = buffers->find(abs.string());
        return b == buffers->end() ? nullptr : &b->second;
    };
    if (buffers != nullptr && !buffers->empty()) a.bufferFor = bufferFor;
    CountingHost counting(host);
    ProgramCheck check{analyzer::analyze(a, names, counting), {}, {}, {}, {}};
    const auto& list = check.result.files();
    // A named file keeps the path it was named by; an included one is shown by its real name
    // on the disk.
    const bool relative = !files.empty() && !fs::path(files.front()).is_absolute();
    for (const analyzer::SourceFileEntry& f : list) {
        if (auto it = named.find(f.fullName); it != named.end()) {
            check.paths.push_back(it->second);
        } else {
            auto host = plat::toHostPath(f.fullName);
            check.paths.push_back(host ? shownPath(*host, relative) : f.fullName);
        }
    }
    // The suppression comments of a file are read when it first has a warning to show.
    std::vector<std::unique_ptr<Suppressions>> suppressions(list.size());
    for (const analyzer::WarningRecord& w : check.result.warnings()) {
        if (!settings.reports(w.kind)) continue;
        auto& own = suppressions[static_cast<size_t>(w.file->index)];
        if (!own) {
            const std::string* text = a.bufferFor ? a.bufferFor(w.file->fullName) : nullptr;
            own = std::make_unique<Suppressions>(text != nullptr ? textSuppressions(*text)
                                                                 : readSuppressions(w.file->fullName));
        }
        if (own->silences(w.kind, w.line)) continue;
        std::string name = w.name == "." ? std::string() : plat::cp437ToUtf8(w.name);
        check.diagnostics.push_back(
            {w.kind, std::move(name), check.paths[static_cast<size_t>(w.file->index)], w.line});
    }
    sortByLineInEachFile(check.diagnostics);
    if (check.result.failure() != analyzer::FailKind::None) {
        check.failure = failureText(check.result.failure());
        // A file that failed to open was never started; a failure while reading one ends the
        // run in the file started last.
        if (!list.empty()) {
            const size_t i = std::min(counting.started, list.size() - 1);
            check.failurePath = check.paths[i];
            // An included file that cannot be opened: the system's reason.
            const auto kind = check.result.failure();
            if (kind == analyzer::FailKind::FileNotFound || kind == analyzer::FailKind::ReadError)
                if (auto host = plat::toHostPath(list[i].fullName))
                    if (std::string reason = unreadableReason(*host); !reason.empty())
                        check.failure = reason;
        }
    }
    return check;
}

}  // namespace mirn

#include "mirn/program.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/cp437.h"
#include "platform/dos.h"

namespace mirn {

namespace fs = std::filesystem;

namespace {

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
            out.push_back(e.path.string());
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

// A path below the current folder is shown relative to it, any other as it is.
std::string shownPath(const std::string& hostPath) {
    std::error_code ec;
    const fs::path rel = fs::path(hostPath).lexically_relative(fs::current_path(ec));
    if (ec || rel.empty() || *rel.begin() == "..") return hostPath;
    return rel.string();
}

std::string failureText(analyzer::FailKind kind) {
    using analyzer::FailKind;
    switch (kind) {
    case FailKind::None: return {};
    case FailKind::FileNotFound: return "file not found";
    case FailKind::LineTooLong: return "line too long";
    case FailKind::ReadError: return "error reading file";
    case FailKind::OutOfMemory: return "out of memory";
    case FailKind::UserAbort: return "analysis interrupted";
    default: return "unexpected analysis failure";
    }
}

// The host that counts the files started, to name the one a failure concerns.
class CountingHost : public analyzer::AnalysisHost {
public:
    explicit CountingHost(analyzer::AnalysisHost& inner) : inner_(inner) { escStride_ = 4096; }
    bool escPressed() override { return inner_.escPressed(); }
    void refreshCounters() override { inner_.refreshCounters(); }
    void showFileStarted(const std::string& name) override {
        ++started;
        inner_.showFileStarted(name);
    }
    void finalAnalysisStart(int32_t defined) override { inner_.finalAnalysisStart(defined); }
    void finalAnalysisStep() override { inner_.finalAnalysisStep(); }
    void finalAnalysisDone() override { inner_.finalAnalysisDone(); }
    size_t started = 0;

private:
    analyzer::AnalysisHost& inner_;
};

}  // namespace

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

ProgramCheck checkProgram(const CheckSettings& settings, const std::vector<std::string>& files,
                          analyzer::AnalysisHost& host) {
    analyzer::AnalysisSettings a;
    a.includePath = settings.includePath;
    a.externalLists = settings.externalLists;
    a.includeBesideFile = true;
    CountingHost counting(host);
    ProgramCheck check{analyzer::analyze(a, files, counting), {}, {}, {}, {}};
    const auto& list = check.result.files();
    // A named file keeps the path it was named by; an included one (found through the DOS
    // view, its name upper-cased) is shown by its real name on the disk.
    const std::set<std::string_view> named(files.begin(), files.end());
    for (const analyzer::SourceFileEntry& f : list) {
        if (named.count(f.fullName) != 0) {
            check.paths.push_back(f.fullName);
        } else {
            auto host = plat::toHostPath(f.fullName);
            check.paths.push_back(host ? shownPath(*host) : f.fullName);
        }
    }
    for (const analyzer::WarningRecord& w : check.result.warnings()) {
        std::string name = w.name == "." ? std::string() : plat::cp437ToUtf8(w.name);
        check.diagnostics.push_back(
            {w.kind, std::move(name), check.paths[static_cast<size_t>(w.file->index)], w.line});
    }
    if (check.result.failure() != analyzer::FailKind::None) {
        check.failure = failureText(check.result.failure());
        // A file that failed to open was never started; a failure while reading one ends the
        // run in the file started last.
        if (!list.empty())
            check.failurePath = check.paths[std::min(counting.started, list.size() - 1)];
    }
    return check;
}

}  // namespace mirn

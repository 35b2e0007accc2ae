/*
 * Turns option text into Settings. applyOptions walks the arguments and sends each value option
 * through applyValue, which parses kind lists with parseKinds. readProjectFile rewrites each line
 * of a .mirn file into one or two arguments for applyOptions, with paths refused and relative
 * values taken from the file's folder. findProjectFile finds that file by climbing folders.
 */
#include "mirn/settings.h"

#include "platform/paths.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace mirn {

namespace fs = std::filesystem;

namespace {

std::string fromBase(const std::string& baseDir, const std::string& path) {
    // An absolute path, or one with no base, is kept as given; base "/p" with "lib" gives
    // "/p/lib".
    if (baseDir.empty() || path.empty() || path[0] == '/') return path;
    return (fs::path(baseDir) / path).string();
}

// "KIND,KIND": every name known, into a list of kinds; "" or the error.
std::string parseKinds(std::string_view text, std::vector<WarningKind>& kinds) {
    size_t start = 0;
    // The <= reads the part after the last comma, or the whole text when there is none. Empty
    // parts ("a,,b", or "") are skipped, so "" yields no kinds and no error.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view name = text.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (!name.empty()) {
            auto kind = kindNamed(name);
            if (!kind) return "unknown warning kind '" + std::string(name) + "'";
            kinds.push_back(*kind);
        }
        start = end + 1;
    }
    return {};
}

// The options that take a value.
bool takesValue(std::string_view name) {
    return name == "--acad" || name == "--external" || name == "--select" ||
           name == "--ignore" || name == "--format";
}

std::string applyValue(std::string_view name, const std::string& value,
                       const std::string& baseDir, Settings& s) {
    if (name == "--acad") {
        // Each --acad replaces the folders of an earlier one rather than adding to them.
        s.includePath.clear();
        for (const std::string& d : splitFolders(value)) s.includePath.push_back(fromBase(baseDir, d));
    } else if (name == "--external") {
        s.externalLists.push_back(fromBase(baseDir, value));
    } else if (name == "--format") {
        if (value == "text") s.format = Format::Text;
        else if (value == "json") s.format = Format::Json;
        else if (value == "sarif") s.format = Format::Sarif;
        else return "unknown format '" + value + "' (text, json or sarif)";
    } else {
        std::vector<WarningKind> kinds;
        if (std::string e = parseKinds(value, kinds); !e.empty()) return e;
        // A --select starts from nothing, so only the last one counts, while each --ignore adds to
        // the kinds ignored before.
        if (name == "--select") s.selected.fill(false);
        auto& set = name == "--select" ? s.selected : s.ignored;
        // Kinds are numbered from 1, so kind k sits at index k - 1.
        for (WarningKind k : kinds) set[static_cast<size_t>(k) - 1] = true;
    }
    return {};
}

}  // namespace

std::vector<std::string> splitFolders(std::string_view text) {
    return plat::splitFolderList(text, ":;");
}

std::string applyOptions(std::span<const std::string> args, const std::string& baseDir,
                         bool pathsAllowed, Settings& s) {
    bool onlyPaths = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An argument that is empty, is "-" alone, does not start with '-', or comes after "--" is
        // a path to check.
        if (onlyPaths || a.empty() || a[0] != '-' || a == "-") {
            if (!pathsAllowed) return "'" + a + "' is no option";
            s.paths.push_back(a);
            continue;
        }
        // When paths are refused, "--" is not special and fails below as an unknown option.
        if (a == "--" && pathsAllowed) {
            onlyPaths = true;
            continue;
        }
        if (a == "-h" || a == "--help") {
            s.help = true;
            continue;
        }
        const size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        if (!takesValue(name)) return "unknown option '" + a + "'";
        std::string value;
        // "--select=a" carries its value after '='; "--select a" takes the next argument, which is
        // then skipped.
        if (eq != std::string::npos)
            value = a.substr(eq + 1);
        else if (++i < args.size())
            value = args[i];
        else
            return "option '" + name + "' needs a value";
        if (std::string e = applyValue(name, value, baseDir, s); !e.empty()) return e;
    }
    return {};
}

std::string findProjectFile(const std::string& path) {
    std::error_code ec;
    fs::path dir = fs::absolute(path, ec);
    if (ec) return {};
    // A path that is not a folder, including one that does not exist, is searched from its parent.
    if (!fs::is_directory(dir, ec)) dir = dir.parent_path();
    for (;;) {
        if (fs::is_regular_file(dir / ".mirn", ec)) return (dir / ".mirn").string();
        // The climb stops at a folder holding .git, or at the root, whose parent is itself.
        if (fs::exists(dir / ".git", ec) || dir == dir.parent_path()) return {};
        dir = dir.parent_path();
    }
}

std::string readProjectFile(const std::string& file, Settings& settings) {
    std::ifstream in(file);
    if (!in) return file + ": cannot be read";
    const std::string base = fs::path(file).parent_path().string();
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
        // "--select a,b", "--select=a,b", and the same without the dashes.
        if (line.rfind("--", 0) != 0) line.insert(0, "--");
        std::vector<std::string> option;
        const size_t cut = line.find_first_of(" \t=");
        option.push_back(line.substr(0, cut));
        if (cut != std::string::npos) {
            // The value begins after the run of blanks and '=', so "select = a" gives "a"; a line
            // with only a name gives one argument, and applyOptions reports that it needs a value.
            const size_t value = line.find_first_not_of(" \t=", cut);
            option.push_back(value == std::string::npos ? "" : line.substr(value));
        }
        if (std::string e = applyOptions(option, base, false, settings); !e.empty())
            return file + ":" + std::to_string(number) + ": " + e;
    }
    return {};
}

}  // namespace mirn

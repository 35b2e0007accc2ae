#include "workbench/childcmd.h"

#include "platform/dos.h"
#include "platform/exec.h"

namespace wb {

namespace {

// "C:\..." or "C:/..." on a drive that exists.
bool absoluteDosPath(std::string_view w) {
    if (w.size() < 3 || w[1] != ':' || (w[2] != '\\' && w[2] != '/')) return false;
    char d = w[0];
    if (!((d >= 'A' && d <= 'Z') || (d >= 'a' && d <= 'z'))) return false;
    return plat::validDrive(d);
}

// A name as the child sees it: the host path when it names a drive, else as given.
std::string hostName(std::string_view name) {
    if (name.size() >= 2 && name[1] == ':')
        if (auto host = plat::toHostPath(name)) return *host;
    return std::string(name);
}

std::string hostPath(const std::string& dosPath) {
    auto host = plat::toHostPath(dosPath);
    return host ? *host : dosPath;
}

std::string argumentOf(const TemplateWord& word) {
    std::string text = word.text();
    if (absoluteDosPath(text)) return hostPath(text);
    std::string out;
    for (const TemplatePiece& p : word.pieces)
        out += p.kind == TemplatePiece::Kind::Typed ? p.text : hostName(p.text);
    return out;
}

std::string shellWordOf(const TemplateWord& word) {
    std::string text = word.text();
    if (absoluteDosPath(text)) return plat::shellQuote(hostPath(text));
    std::string out;
    for (const TemplatePiece& p : word.pieces)
        out += p.kind == TemplatePiece::Kind::Typed ? p.text : plat::shellQuote(hostName(p.text));
    return out;
}

// The program word: a program found on PATH or through the DOS view (a DOS path, an 8.3 name
// of an installed program) goes in as its host path; anything else is a word like the others.
std::string programWordOf(const TemplateWord& word) {
    if (word.typedOnly()) {
        std::string host = plat::findProgram(word.text());
        if (!host.empty()) return plat::shellQuote(host);
    }
    return shellWordOf(word);
}

}  // namespace

std::vector<std::string> programArguments(const std::vector<TemplateWord>& words) {
    std::vector<std::string> args;
    for (size_t i = 1; i < words.size(); ++i) args.push_back(argumentOf(words[i]));
    return args;
}

std::string interpreterLine(const ExpandedTemplate& expanded, size_t* askPosition) {
    std::string line;
    const std::vector<TemplateWord>& words = expanded.words;
    for (size_t i = 0; i < words.size(); ++i) {
        if (askPosition && expanded.askUser && i == expanded.askWord)
            *askPosition = line.size() + expanded.askBlanks;
        line += words[i].gap;
        line += i == 0 ? programWordOf(words[i]) : shellWordOf(words[i]);
    }
    if (askPosition && expanded.askUser && expanded.askWord >= words.size())
        *askPosition = line.size() + expanded.askBlanks;
    line.append(expanded.trailingBlanks, ' ');
    return line;
}

std::vector<std::string> typedArguments(std::string_view parameters) {
    std::vector<std::string> args;
    size_t i = 0;
    while (i < parameters.size()) {
        while (i < parameters.size() && parameters[i] == ' ') ++i;
        size_t start = i;
        while (i < parameters.size() && parameters[i] != ' ') ++i;
        if (i == start) break;
        std::string word(parameters.substr(start, i - start));
        args.push_back(absoluteDosPath(word) ? hostPath(word) : word);
    }
    return args;
}

}  // namespace wb

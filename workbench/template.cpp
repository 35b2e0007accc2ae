#include "workbench/template.h"

#include "platform/paths.h"

namespace wb {

namespace {

std::string applyToWords(std::string_view text, const TemplateInput& in) {
    if (!in.fileWord) return std::string(text);
    // The file argument may hold two names separated by a blank; each is one word.
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) blank = text.size();
        std::string_view word = text.substr(start, blank - start);
        if (!word.empty()) out += in.fileWord(word);
        if (blank < text.size()) out += ' ';
        start = blank + 1;
    }
    return out;
}

// The file argument without its last extension: the dot must lie in the last name part.
std::string withoutExtension(std::string_view file) {
    size_t sep = file.find_last_of("\\/:");
    size_t dot = file.rfind('.');
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
        return std::string(file);
    return std::string(file.substr(0, dot));
}

// The bare name: no path, everything from the first dot on cut.
std::string bareName(std::string_view file) {
    std::string name = plat::justFileName(file);
    size_t dot = name.find('.');
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace

ExpandedTemplate ExpandTemplate(std::string_view templ, const TemplateInput& in) {
    ExpandedTemplate out;
    if (!templ.empty() && templ[0] == '@') {
        out.changeDirectory = true;
        size_t i = 1;
        while (i < templ.size() && templ[i] == ' ') ++i;
        templ.remove_prefix(i);
    }
    std::string& cmd = out.command;
    for (size_t i = 0; i < templ.size(); ++i) {
        char c = templ[i];
        bool afterBlank = i > 0 && templ[i - 1] == ' ';
        bool endsWord = i + 1 == templ.size() || templ[i + 1] == ' ';
        if (c == ']' && afterBlank) {
            cmd += applyToWords(in.fileArgument, in);
        } else if (c == '[' && afterBlank) {
            cmd += applyToWords(withoutExtension(in.fileArgument), in);
        } else if (c == ';') {
            std::string name = bareName(in.fileArgument);
            cmd += in.fileWord && !name.empty() ? in.fileWord(name) : name;
        } else if (c == '*' && afterBlank && endsWord) {
            cmd += applyToWords(in.reportFileName, in);
        } else if (c == '^' && in.lineAliasAllowed) {
            cmd += plat::longToString(in.lineNumber);
        } else if (c == '?' && afterBlank && endsWord) {
            if (!out.askUser) out.askPosition = cmd.size();
            out.askUser = true;
        } else {
            cmd += c;
        }
    }
    cmd = plat::cut(cmd, 255);
    if (out.askPosition > cmd.size()) out.askPosition = cmd.size();
    return out;
}

void SplitCommand(std::string_view command, std::string& program, std::string& parameters) {
    size_t blank = command.find(' ');
    if (blank == std::string_view::npos) {
        program = std::string(command);
        parameters.clear();
        return;
    }
    program = std::string(command.substr(0, blank));
    parameters = plat::trim(command.substr(blank + 1));
}

}  // namespace wb

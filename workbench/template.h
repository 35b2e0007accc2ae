// Command templates of the browser, the editor, the user programs and the Shell command:
// the alias characters are replaced by the file argument, the report name or a line number.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace wb {

struct TemplateInput {
    std::string fileArgument;     // lastFile, or "report [lastFile]" for the report hand-offs
    std::string reportFileName;   // the Report file name field (empty unless FILE or EDITOR)
    bool lineAliasAllowed = false;
    long lineNumber = 1;
    // Applied to every file name put into the command (each word of the file argument, the
    // ';' name, the report name). Identity for a program started directly; for a command that
    // a shell reads it quotes the name so that it stays one word and runs nothing.
    std::function<std::string(std::string_view)> fileWord;
};

struct ExpandedTemplate {
    std::string command;       // at most 255 characters
    bool changeDirectory = false;   // the template began with "@"
    bool askUser = false;           // a "?" alias was met
    size_t askPosition = 0;         // characters expanded before the (first) "?"
};

// Drops a leading "@" with the blanks after it (noting it), then expands left to right:
//   ]  after a blank: the file argument          [  after a blank: it without its extension
//   ;  anywhere: the bare name, cut at its first dot
//   *  after a blank and ending a word: the report file name
//   ^  anywhere, when allowed: the line number   ?  after a blank and ending a word: nothing
ExpandedTemplate ExpandTemplate(std::string_view templ, const TemplateInput& in);

// Splits an expanded command at its first blank: program before, parameters after (trimmed).
void SplitCommand(std::string_view command, std::string& program, std::string& parameters);

}  // namespace wb

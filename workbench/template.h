// Command templates of the browser, the editor, the user programs and the Shell command:
// the alias characters are replaced by the file argument, the report name or a line number.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace wb {

struct TemplateInput {
    std::string fileArgument;     // lastFile, or "report [lastFile]" for the report hand-offs
    std::string reportFileName;   // the Report file name field (empty unless FILE or EDITOR)
    bool lineAliasAllowed = false;
    long lineNumber = 1;
};

// A piece of an expanded word: text typed in the template (a line number counts as typed),
// or a file name put in for an alias, which is never split, read or quoted as typed text is.
struct TemplatePiece {
    enum class Kind { Typed, FileName };
    Kind kind = Kind::Typed;
    std::string text;
};

// A word of the expanded command: the blanks before it as they stood, then its pieces.
struct TemplateWord {
    std::string gap;
    std::vector<TemplatePiece> pieces;
    bool typedOnly() const;
    std::string text() const;   // the pieces joined
};

struct ExpandedTemplate {
    std::string command;       // at most 255 characters
    std::vector<TemplateWord> words;   // the same command by words (the program first), uncut
    size_t trailingBlanks = 0;         // blanks after the last word
    bool changeDirectory = false;   // the template began with "@"
    bool askUser = false;           // a "?" alias was met
    size_t askPosition = 0;         // characters expanded before the (first) "?"
    size_t askWord = 0;             // words complete before it
    size_t askBlanks = 0;           // and the blanks after them, up to the "?"
};

// Drops a leading "@" with the blanks after it (noting it), then expands left to right:
//   ]  after a blank: the file argument          [  after a blank: it without its extension
//   ;  anywhere: the bare name, cut at its first dot
//   *  after a blank and ending a word: the report file name
//   ^  anywhere, when allowed: the line number   ?  after a blank and ending a word: nothing
// The file argument may hold two names separated by a blank: they become two words.
ExpandedTemplate expandTemplate(std::string_view templ, const TemplateInput& in);

// Splits an expanded command at its first blank: program before, parameters after (trimmed).
void splitCommand(std::string_view command, std::string& program, std::string& parameters);

}  // namespace wb

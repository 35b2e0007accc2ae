/*
 * Expands a command template in one left-to-right pass. It builds the flat command string and,
 * through WordBuilder, the same command split into words. Text taken from the template becomes
 * Typed pieces, and names put in for the aliases become FileName pieces that are never split
 * again. Blanks are kept as each word's leading gap. Helpers derive the substituted names (the
 * whole argument, the argument without its extension, the bare name), and splitCommand separates
 * the program from its parameters.
 */
#include "workbench/template.h"

#include "platform/paths.h"

namespace wb {

namespace {

// Builds the words of the expanded command beside its text.
class WordBuilder {
public:
    // Only a reference to the caller's vector is kept, so that vector must outlive the builder.
    explicit WordBuilder(std::vector<TemplateWord>& words) : words_(words) {}
    void typed(char c) {
        // A typed blank, whether from the template or from a line number, ends the open word.
        if (c == ' ') {
            blank();
            return;
        }
        TemplateWord& w = current();
        // Consecutive typed characters share one piece; after a file-name piece a new one starts,
        // so ";.BAK" gives FileName "A" then Typed ".BAK".
        if (w.pieces.empty() || w.pieces.back().kind != TemplatePiece::Kind::Typed)
            w.pieces.push_back({TemplatePiece::Kind::Typed, {}});
        w.pieces.back().text += c;
    }
    void typed(std::string_view text) {
        for (char c : text) typed(c);
    }
    void fileName(std::string_view name) {
        // An empty name adds nothing and does not open a word.
        if (!name.empty()) current().pieces.push_back({TemplatePiece::Kind::FileName, std::string(name)});
    }
    void blank() {
        // Each blank either closes the open word or lengthens the pending gap, so two blanks give
        // the next word the gap "  ".
        if (open_) {
            words_.push_back(std::move(word_));
            word_ = {};
            open_ = false;
        }
        word_.gap += ' ';
    }
    size_t wordsDone() const { return words_.size(); }
    // While a word is open no blanks are pending, so the gap so far is 0.
    size_t gapSoFar() const { return open_ ? 0 : word_.gap.size(); }
    // The blanks after the last word.
    size_t finish() {
        // With no word open, the pending blanks are trailing and no empty word is pushed.
        if (!open_) return word_.gap.size();
        words_.push_back(std::move(word_));
        return 0;
    }

private:
    TemplateWord& current() {
        open_ = true;
        return word_;
    }
    std::vector<TemplateWord>& words_;
    TemplateWord word_;
    bool open_ = false;
};

// The file argument may hold two names separated by a blank; each is a name of its own.
void fileNames(std::string_view text, std::string& cmd, WordBuilder& words) {
    cmd += text;
    size_t start = 0;
    // Trace for "R.LST A.LSP": the blank at 5 yields "R.LST" and a gap, the next search reaches
    // size 11 and yields "A.LSP", then start becomes 12 and the loop stops. For empty text the one
    // pass adds nothing.
    while (start <= text.size()) {
        size_t blank = text.find(' ', start);
        if (blank == std::string_view::npos) blank = text.size();
        words.fileName(text.substr(start, blank - start));
        if (blank < text.size()) words.blank();
        start = blank + 1;
    }
}

// The file argument without its last extension: the dot must lie in the last name part.
std::string withoutExtension(std::string_view file) {
    size_t sep = file.find_last_of("\\/:");
    size_t dot = file.rfind('.');
    // A dot before the last separator is left alone, so "DIR.X\FILE" is unchanged, while "A.B.LSP"
    // becomes "A.B".
    if (dot == std::string_view::npos || (sep != std::string_view::npos && dot < sep))
        return std::string(file);
    return std::string(file.substr(0, dot));
}

// The bare name: no path, everything from the first dot on cut.
std::string bareName(std::string_view file) {
    std::string name = plat::justFileName(file);
    size_t dot = name.find('.');
    // "C:\X\A.B.LSP" becomes "A".
    if (dot != std::string::npos) name.resize(dot);
    return name;
}

}  // namespace

ExpandedTemplate expandTemplate(std::string_view templ, const TemplateInput& in) {
    ExpandedTemplate out;
    // Only a leading '@' counts; the blanks after it are skipped as well, so no leading gap
    // reaches the words.
    if (!templ.empty() && templ[0] == '@') {
        out.changeDirectory = true;
        size_t i = 1;
        while (i < templ.size() && templ[i] == ' ') ++i;
        templ.remove_prefix(i);
    }
    std::string& cmd = out.command;
    WordBuilder words(out.words);
    for (size_t i = 0; i < templ.size(); ++i) {
        char c = templ[i];
        // afterBlank reads the template, not the output, so an alias at the very start is copied
        // as a plain character.
        bool afterBlank = i > 0 && templ[i - 1] == ' ';
        bool endsWord = i + 1 == templ.size() || templ[i + 1] == ' ';
        if (c == ']' && afterBlank) {
            fileNames(in.fileArgument, cmd, words);
        } else if (c == '[' && afterBlank) {
            fileNames(withoutExtension(in.fileArgument), cmd, words);
        } else if (c == ';') {
            std::string name = bareName(in.fileArgument);
            cmd += name;
            words.fileName(name);
        } else if (c == '*' && afterBlank && endsWord) {
            fileNames(in.reportFileName, cmd, words);
        } else if (c == '^' && in.lineAliasAllowed) {
            std::string number = plat::longToString(in.lineNumber);
            cmd += number;
            words.typed(number);
        } else if (c == '?' && afterBlank && endsWord) {
            // Only the first '?' records a position; later ones just keep askUser set.
            if (!out.askUser) {
                out.askPosition = cmd.size();
                out.askWord = words.wordsDone();
                out.askBlanks = words.gapSoFar();
            }
            out.askUser = true;
        } else {
            cmd += c;
            words.typed(c);
        }
    }
    out.trailingBlanks = words.finish();
    // The command is cut to 255 characters while the words stay whole, and askPosition is clamped
    // to the cut length.
    cmd = plat::cut(cmd, 255);
    if (out.askPosition > cmd.size()) out.askPosition = cmd.size();
    return out;
}

bool TemplateWord::typedOnly() const {
    for (const TemplatePiece& p : pieces)
        if (p.kind != TemplatePiece::Kind::Typed) return false;
    return true;
}

std::string TemplateWord::text() const {
    std::string out;
    for (const TemplatePiece& p : pieces) out += p.text;
    return out;
}

void splitCommand(std::string_view command, std::string& program, std::string& parameters) {
    // Only the first blank splits; without one the whole command is the program and the parameters
    // are empty.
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

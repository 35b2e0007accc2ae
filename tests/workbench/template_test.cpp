#include <gtest/gtest.h>

#include "workbench/template.h"

namespace {

struct Case {
    const char* templ;
    const char* file;
    bool lineAllowed;
    long line;
    const char* expected;
    bool ask;
    size_t askAt;
    bool changeDir;
};

TEST(Template, ExpandsAliasesByTheirPositionRules) {
    const Case cases[] = {
        {"EDIT ]", "C:\\LISP\\A.LSP", false, 1, "EDIT C:\\LISP\\A.LSP", false, 0, false},
        {"EDIT [.BAK", "C:\\LISP\\A.LSP", false, 1, "EDIT C:\\LISP\\A.BAK", false, 0, false},
        {"COPY ] ;.OLD", "C:\\LISP\\A.LSP", false, 1, "COPY C:\\LISP\\A.LSP A.OLD", false, 0,
         false},
        // The first character is never after a blank.
        {"] X", "C:\\LISP\\A.LSP", false, 1, "] X", false, 0, false},
        // "*" must end a word; alone it is the report file name.
        {"DIR *.LSP", "C:\\LISP\\A.LSP", false, 1, "DIR *.LSP", false, 0, false},
        {"PRINT *", "C:\\LISP\\A.LSP", false, 1, "PRINT C:\\RPT\\A.RPT", false, 0, false},
        {"EDIT ] /L^", "C:\\LISP\\A.LSP", true, 1, "EDIT C:\\LISP\\A.LSP /L1", false, 0, false},
        {"EDIT ] /L^", "C:\\LISP\\A.LSP", true, 57, "EDIT C:\\LISP\\A.LSP /L57", false, 0, false},
        {"EDIT ] /L^", "C:\\LISP\\A.LSP", false, 57, "EDIT C:\\LISP\\A.LSP /L^", false, 0, false},
        {"ZIP ? ]", "C:\\LISP\\A.LSP", false, 1, "ZIP  C:\\LISP\\A.LSP", true, 4, false},
        {"@C:\\TOOLS\\X.EXE ]", "C:\\LISP\\A.LSP", false, 1, "C:\\TOOLS\\X.EXE C:\\LISP\\A.LSP",
         false, 0, true},
        {"@   X ]", "A.LSP", false, 1, "X A.LSP", false, 0, true},
        // "?" that does not end a word, and ";" inside a word.
        {"X ?Y A;B", "C:\\LISP\\DOOR.V2.LSP", false, 1, "X ?Y ADOORB", false, 0, false},
        // "[" cuts only an extension of the last name part.
        {"X [", "C:\\MY.DIR\\NOEXT", false, 1, "X C:\\MY.DIR\\NOEXT", false, 0, false},
        {"", "C:\\LISP\\A.LSP", false, 1, "", false, 0, false},
    };
    for (const Case& c : cases) {
        wb::TemplateInput in;
        in.fileArgument = c.file;
        in.reportFileName = "C:\\RPT\\A.RPT";
        in.lineAliasAllowed = c.lineAllowed;
        in.lineNumber = c.line;
        wb::ExpandedTemplate out = wb::expandTemplate(c.templ, in);
        EXPECT_EQ(out.command, c.expected) << c.templ;
        EXPECT_EQ(out.askUser, c.ask) << c.templ;
        if (c.ask) {
            EXPECT_EQ(out.askPosition, c.askAt) << c.templ;
        }
        EXPECT_EQ(out.changeDirectory, c.changeDir) << c.templ;
    }
}

// The words beside the text: blanks as they stood, typed text and file names apart, the two
// names of a file argument two words, an empty name no word at all.
TEST(Template, WordsKeepFileNamesApartFromTypedText) {
    wb::TemplateInput in;
    in.fileArgument = "C:\\R\\A.RPT C:\\LISP\\A.LSP";
    in.lineAliasAllowed = true;
    in.lineNumber = 42;
    const auto describe = [](const wb::ExpandedTemplate& e) {
        std::string out;
        for (const wb::TemplateWord& w : e.words) {
            out += "{" + w.gap;
            for (const wb::TemplatePiece& p : w.pieces)
                out += p.kind == wb::TemplatePiece::Kind::Typed ? p.text : "<" + p.text + ">";
            out += "}";
        }
        return out + "+" + std::to_string(e.trailingBlanks);
    };
    const struct {
        const char* templ;
        const char* words;
    } cases[] = {
        {"VIEW ] ;", "{VIEW}{ <C:\\R\\A.RPT>}{ <C:\\LISP\\A.LSP>}{ <A>}+0"},
        {"ED  +^ x;y [.BAK ", "{ED}{  +42}{ x<A>y}{ <C:\\R\\A.RPT>}{ <C:\\LISP\\A>.BAK}+1"},
        {"PRINT *", "{PRINT}+1"},
        {"ZIP ? ]", "{ZIP}{  <C:\\R\\A.RPT>}{ <C:\\LISP\\A.LSP>}+0"},        // The editor presets: the line as +LINE, or glued to the file name as one word.
        {"vim +^ ]", "{vim}{ +42}{ <C:\\R\\A.RPT>}{ <C:\\LISP\\A.LSP>}+0"},
        {"code -g ]:^", "{code}{ -g}{ <C:\\R\\A.RPT>}{ <C:\\LISP\\A.LSP>:42}+0"},
    };
    for (const auto& c : cases) {
        wb::ExpandedTemplate e = wb::expandTemplate(c.templ, in);
        EXPECT_EQ(describe(e), c.words) << c.templ;
    }
    wb::ExpandedTemplate ask = wb::expandTemplate("ZIP ? ]", in);
    EXPECT_EQ(ask.askWord, 1u);
    EXPECT_EQ(ask.askBlanks, 1u);
}

TEST(Template, SplitsAtTheFirstBlank) {
    std::string program, parameters;
    wb::splitCommand("EDIT  C:\\A.LSP /L1 ", program, parameters);
    EXPECT_EQ(program, "EDIT");
    EXPECT_EQ(parameters, "C:\\A.LSP /L1");
    wb::splitCommand("COMMAND", program, parameters);
    EXPECT_EQ(program, "COMMAND");
    EXPECT_EQ(parameters, "");
}

}  // namespace

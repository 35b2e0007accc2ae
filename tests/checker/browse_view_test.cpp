// Drawing pages on a bare screen buffer: nesting colours, line numbers, continuation rows,
// the unbalanced state and the fill.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/attrs.h"
#include "checker/browse.h"
#include "checker/rows.h"
#include "platform/screen.h"

using namespace mirnck;

namespace {

struct Page {
    RowTable table;
    plat::Screen screen{25, 80};

    void draw(const std::vector<std::string>& lines, bool mono = false, bool resistor = false,
              size_t first = 1) {
        RowLoader loader(table, 4, 80);
        for (const auto& l : lines) loader.addLine(l);
        BrowseView view(screen, table, makeAttrs(mono, resistor), mono);
        view.drawPage(view.prepare(static_cast<long long>(first)));
        view.showStatus(false);
    }
    // Attributes of the cells of a row from a column on.
    std::vector<int> attrs(int row, int col, int count) const {
        std::vector<int> out;
        for (int c = col; c < col + count; ++c) out.push_back(screen.at(row, c).attr);
        return out;
    }
    std::string text(int row) const { return screen.rowText(row); }
};

TEST(BrowseView, MatchingPairsShareTheirLevelColour) {
    Page p;
    p.draw({"(a (b (c)))"});
    // ( a blank ( b blank ( c ) ) )
    EXPECT_EQ(p.attrs(1, 6, 11),
              (std::vector<int>{0x0F, 0x07, 0x07, 0x05, 0x07, 0x07, 0x0E, 0x07, 0x0E, 0x05, 0x0F}));
    EXPECT_EQ(p.text(1).substr(0, 16), std::string("   1\xB3(a (b (c)))"));
    EXPECT_EQ(p.screen.at(1, 1).attr, 0x03);   // a line starting at depth 0: comments colour
    EXPECT_EQ(p.screen.at(1, 5).attr, 0x07);
    EXPECT_EQ(p.screen.at(1, 17).ch, 0xB0);
    EXPECT_EQ(p.screen.at(1, 17).attr, 0x08);
}

TEST(BrowseView, EleventhLevelReusesTheFirstColour) {
    for (bool resistor : {false, true}) {
        Page p;
        p.draw({std::string(11, '(') + std::string(11, ')')}, false, resistor);
        const CheckerAttrs a = makeAttrs(false, resistor);
        for (int level = 1; level <= 11; ++level) {
            const int expected = a.nesting[(level - 1) % 10];
            EXPECT_EQ(p.screen.at(1, 5 + level).attr, expected) << level;
            EXPECT_EQ(p.screen.at(1, 5 + 23 - level).attr, expected) << level;
        }
        EXPECT_EQ(p.screen.at(1, 16).attr, p.screen.at(1, 6).attr);
    }
}

TEST(BrowseView, MonochromeLevelsAlternate) {
    Page p;
    p.draw({"(((\"s\" ;c", ")))"}, true);
    EXPECT_EQ(p.attrs(1, 6, 3), (std::vector<int>{0x0F, 0x07, 0x0F}));
    EXPECT_EQ(p.screen.at(1, 9).attr, 0x07);   // string
    EXPECT_EQ(p.screen.at(2, 1).attr, 0x0F);   // line 2 starts at depth 3: level 3
    EXPECT_EQ(p.attrs(2, 6, 3), (std::vector<int>{0x0F, 0x07, 0x0F}));
    EXPECT_EQ(p.text(25).substr(0, 20), " Open parentheses:0 ");
}

TEST(BrowseView, CommentsStringsAndNumberColours) {
    Page p;
    p.draw({"(princ \"a;(\") ; (x)", "  (b"});
    // The string with its quotes is green; the parentheses inside it are not counted.
    EXPECT_EQ(p.attrs(1, 13, 6), (std::vector<int>{0x02, 0x02, 0x02, 0x02, 0x02, 0x0F}));
    // From the semicolon on, all comment.
    EXPECT_EQ(p.attrs(1, 20, 5), (std::vector<int>(5, 0x03)));
    // Line 2: indentation fill, then "(" at level 1.
    EXPECT_EQ(p.screen.at(2, 6).ch, 0xB0);
    EXPECT_EQ(p.screen.at(2, 7).ch, 0xB0);
    EXPECT_EQ(p.screen.at(2, 8).attr, 0x0F);
    EXPECT_EQ(p.text(25).substr(0, 20), " Open parentheses:1 ");
}

TEST(BrowseView, UnbalancedMarksLaterParenthesesAndNumbers) {
    Page p;
    p.draw({"(a))", "(b)", "x"});
    EXPECT_EQ(p.attrs(1, 6, 4), (std::vector<int>{0x0F, 0x07, 0x0F, 0x8F}));
    EXPECT_EQ(p.screen.at(2, 1).attr, 0x8F);
    EXPECT_EQ(p.attrs(2, 6, 3), (std::vector<int>{0x8F, 0x07, 0x8F}));
    EXPECT_EQ(p.screen.at(3, 4).attr, 0x8F);
    EXPECT_EQ(p.text(25).substr(0, 20), " Open parentheses:-1");
}

TEST(BrowseView, ContinuationRowsAndFill) {
    Page p;
    p.draw({"(a) ; " + std::string(40, 'c') + " " + std::string(40, 'd'), "(b)"});
    EXPECT_EQ(p.text(2).substr(0, 5), std::string("   +\xB3"));
    EXPECT_EQ(p.attrs(2, 6, 40), (std::vector<int>(40, 0x03)));
    EXPECT_EQ(p.text(3).substr(0, 5), std::string("   2\xB3"));
    // Below the file's end, rows are filled across the full width.
    for (int row = 4; row <= 24; ++row) {
        EXPECT_EQ(p.screen.at(row, 1).ch, 0xB0);
        EXPECT_EQ(p.screen.at(row, 80).ch, 0xB0);
        EXPECT_EQ(p.screen.at(row, 80).attr, 0x08);
    }
}

TEST(BrowseView, PageStartingAtAContinuationRowKeepsTheEscape) {
    // The first row ends with a backslash and the continuation begins with a quote: the loader
    // saw an escaped quote, so a page that starts at the continuation must see it too.
    Page p;
    p.draw({std::string(73, 'q') + "\\\"(\")"}, false, false, 2);
    ASSERT_EQ(p.table.lastRow(), 2u);
    ASSERT_EQ(p.table.text(1).back(), '\\');
    EXPECT_EQ(p.table.text(2), "\"(\")");
    EXPECT_EQ(p.text(1).substr(0, 5), std::string("   +\xB3"));
    EXPECT_EQ(p.attrs(1, 6, 4), (std::vector<int>{0x02, 0x0F, 0x02, 0x02}));
    EXPECT_EQ(p.text(25).substr(0, 20), " Open parentheses:1 ");
}

}  // namespace

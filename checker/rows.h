// The loaded file as display rows: each row is a piece of one source line and carries the
// parenthesis counts and the string/comment state reached at its end, so that any page can be
// drawn without rescanning what lies before it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirnck {

// The running parenthesis scan. prev and prevPrev are the two characters scanned last; they
// decide whether a double quote is escaped by a backslash.
struct ScanState {
    uint32_t openCount = 0;
    uint32_t closeCount = 0;
    bool inString = false;
    bool unbalanced = false;
    bool inComment = false;
    uint8_t prev = 0;
    uint8_t prevPrev = 0;

    void forgetChars() { prev = prevPrev = 0; }
    // Depth as shown to the user: negative when more parentheses were closed than opened.
    long long depth() const {
        return static_cast<long long>(openCount) - static_cast<long long>(closeCount);
    }
};

// What one scanned character turned out to be (the browse screen colours by it).
enum class CharKind : uint8_t { Text, String, Comment, Open, Close };

// Scans one character of display text and updates the state.
CharKind scanChar(ScanState& state, uint8_t c);
void scanText(ScanState& state, std::string_view text);

struct DisplayRow {
    uint32_t lineNumber = 0;
    uint32_t openCount = 0;
    uint32_t closeCount = 0;
    uint64_t textOffset = 0;   // into RowTable::texts
    uint16_t textLength = 0;   // 0: the row has no visible text
    uint16_t indent = 0;
    bool inString = false;
    bool unbalanced = false;
    bool inComment = false;
};

// Rows in file order, indexed from 1. The texts of all rows live in one pool, so a row costs
// no heap block of its own and 200,000 lines load quickly. Texts are UTF-8: the scan looks
// only at ASCII characters, which UTF-8 keeps as single bytes found nowhere else.
struct RowTable {
    std::vector<DisplayRow> rows;
    std::string texts;
    uint32_t lineCount = 0;

    size_t lastRow() const { return rows.size(); }
    const DisplayRow& row(size_t index) const { return rows[index - 1]; }
    std::string_view text(size_t index) const {
        const DisplayRow& r = row(index);
        return std::string_view(texts).substr(r.textOffset, r.textLength);
    }
    // The end state of a row, with no remembered characters.
    ScanState stateAfter(size_t index) const;
    // Index of the first row of a line (1..lineCount).
    size_t firstRowOfLine(uint32_t line) const;
    // The state at the start of a row as the loader saw it: the end state of the row before,
    // and, for a continuation row, the characters its line had scanned last.
    ScanState stateBefore(size_t index) const;
};

// Cuts the next segment of a UTF-8 line, starting at pos, for a text area whose column limit
// is width (a column a character); returns its display text in UTF-8 (tabs expanded, control
// characters as ^X) with trailing characters up to 32 removed, and advances pos past what the
// segment used.
std::string nextSegment(std::string_view line, size_t& pos, int width, int tabSize);

// Turns source lines into rows. widthBase is the screen width that wrapping is measured
// against.
class RowLoader {
public:
    RowLoader(RowTable& table, int tabSize, int widthBase);
    // Adds one source line in UTF-8 (without its line end). False when memory ran out.
    bool addLine(std::string_view line);
    const ScanState& state() const { return state_; }

private:
    RowTable& table_;
    int tabSize_;
    int widthBase_;
    ScanState state_;
    std::string work_;
    bool startRow();
    void storeState(DisplayRow& row, uint16_t indent) const;
};

}  // namespace mirnck

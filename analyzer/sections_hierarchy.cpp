// FILE HIERARCHY and FUNCTION CALL HIERARCHY: trees drawn with the report's line characters.
#include "analyzer/analysis.h"
#include "analyzer/sections.h"

namespace analyzer {

namespace {

constexpr size_t kHierarchyWidth = 80;   // a FILE HIERARCHY line is cut there

// An entry's line before the connecting lines are drawn. A file's starts with the corner (the
// main file's with a character never printed, so that no connecting line goes up from it); a
// function's stands three columns further in for each depth and ends with its lines.
std::string entryText(const HierarchyEntry& e, ReportWriter::LineChars chars) {
    std::string text(1, ' ');
    if (!e.function) {
        text += e.file->index == 0 ? '\x01' : chars.corner;
        text += "File " + e.file->fullName;
    } else {
        text.append(static_cast<size_t>(e.depth - 1) * 3, ' ');
        text += chars.corner;
        text.append(2, chars.horizontal);
        text += e.rawName + " (" + std::to_string(e.firstLine);
        if (e.closed) text += '-' + std::to_string(e.lastLine) + ')';
    }
    if (text.size() > kHierarchyWidth) text.resize(kHierarchyWidth);
    return text;
}

}  // namespace

int32_t writeFileHierarchy(ReportWriter& out, const AnalysisResult& result) {
    const AnalysisTables& tables = result.tables();
    const ReportWriter::LineChars chars = out.lineChars();
    writeTitleBlock(out, " FILE HIERARCHY - USER DEFINED FUNCTIONS ");

    std::vector<std::string> lines;
    lines.reserve(tables.fileHierarchy.size());
    for (const HierarchyEntry& entry : tables.fileHierarchy) lines.push_back(entryText(entry, chars));
    connectHierarchyLines(lines, chars);

    std::string line;   // margin, blank and text, made in one kept buffer
    for (std::string& text : lines) {
        // A file line (" " + corner + "File ...") loses its first two characters, so that
        // "File " stands right after the margin's blank and its functions one column further.
        if (text.size() >= 3 && text[1] != ' ' && text[2] != ' ' && text[2] != chars.horizontal) {
            text.erase(0, 2);
        }
        const size_t end = text.find_last_not_of(' ');
        line.assign(out.leftMarginText());
        line.push_back(' ');
        line.append(text, 0, end == std::string::npos ? 0 : end + 1);
        out.writeLine(line);
    }
    out.endLine();
    return static_cast<int32_t>(lines.size());
}

int32_t writeCallHierarchy(ReportWriter& out, const AnalysisResult& result) {
    const AnalysisTables& tables = result.tables();
    const ReportWriter::LineChars chars = out.lineChars();
    writeTitleBlock(out, " FUNCTION CALL HIERARCHY - DYNAMIC SCOPE ");
    out.writeText(out.leftMarginText() + " global");
    out.endLine();

    // The lines come one at a time, connecting lines drawn, so that a tree whose shared
    // subtrees unfold into many lines never has to be held whole.
    int32_t count = 0;
    if (tables.callTreeRoot != nullptr) {
        CallHierarchyLines lines(tables, {chars.corner, chars.horizontal, chars.tee,
                                          chars.vertical});
        std::string text, line;
        while (lines.next(text)) {
            line.assign(out.leftMarginText());
            line.push_back(' ');
            line.append(text);
            out.writeLine(line);
            ++count;
        }
    }
    out.endLine();
    return count;
}

// ---- The lines of the call hierarchy -------------------------------------------------------------------

struct CallHierarchyLines::State {
    const AnalysisTables& t;
    LineChars chars;
    // The children of every open level lie in one array, each level's above its parent's:
    // a level is dropped by cutting the array back to where its children begin.
    std::vector<const CallNode*> children;   // per level in ascending order of names
    struct Frame {
        size_t begin = 0, next = 0;
        const FunctionRecord* pushed = nullptr;
    };
    std::vector<Frame> frames;
    std::vector<char> laterSibling;   // per open level: the node had a later sibling
    std::vector<int32_t> onPath;      // by function id
    // By node: the head of a list of callees already listed in full. Grafted subtrees are
    // shared, so a list can come again under every later call; one that would take more than
    // kRepeatLines lines is then only referred to, which keeps the hierarchy polynomial.
    std::vector<char> listed;
    static constexpr int32_t kRepeatLines = 50;
    struct Level {
        const CallNode* next;
        const FunctionRecord* pushed;
    };
    std::vector<Level> counting;

    State(const AnalysisTables& tables, LineChars c)
        : t(tables),
          chars(c),
          onPath(static_cast<size_t>(tables.functionRecordCount()), 0),
          listed(static_cast<size_t>(tables.callNodeCount()), 0) {
        onPath[t.root->id] = 1;
        frames.push_back(open(t.callTreeRoot, nullptr));
    }

    // Whether n's callees, listed here, would take more than limit lines.
    bool passes(const CallNode* n, int32_t limit) {
        ++onPath[n->function->id];
        counting.assign(1, {n->firstChild, n->function});
        int32_t lines = 0;
        while (!counting.empty() && lines <= limit) {
            Level& level = counting.back();
            if (!level.next) {
                --onPath[level.pushed->id];
                counting.pop_back();
                continue;
            }
            const CallNode* c = level.next;
            level.next = c->nextSibling;
            ++lines;
            if (onPath[c->function->id] > 0) continue;
            ++onPath[c->function->id];
            counting.push_back({c->firstChild, c->function});
        }
        for (const Level& level : counting) --onPath[level.pushed->id];
        return lines > limit;
    }

    // Whether n's callees are only referred to: listed before, and a long list.
    bool seenAbove(const CallNode* n) {
        const CallNode* head = n->firstChild;
        if (!head) return false;
        if (!listed[head->id]) {
            listed[head->id] = 1;
            return false;
        }
        return passes(n, kRepeatLines);
    }

    // A level for the children of parent, added on top of the array.
    Frame open(const CallNode* parent, const FunctionRecord* pushed) {
        Frame f;
        f.begin = f.next = children.size();
        f.pushed = pushed;
        const size_t limit = static_cast<size_t>(t.callNodeCount());
        for (const CallNode* n = parent->firstChild; n && children.size() - f.begin < limit;
             n = n->nextSibling)
            children.push_back(n);
        std::reverse(children.begin() + static_cast<ptrdiff_t>(f.begin), children.end());
        return f;
    }
};

CallHierarchyLines::CallHierarchyLines(const AnalysisTables& tables, LineChars chars)
    : state_(std::make_unique<State>(tables, chars)) {}

CallHierarchyLines::~CallHierarchyLines() = default;

bool CallHierarchyLines::next(std::string& text) {
    State& st = *state_;
    while (!st.frames.empty()) {
        State::Frame& f = st.frames.back();
        // The level on top owns the array from its begin to the end.
        if (f.next == st.children.size()) {
            if (f.pushed) {
                --st.onPath[f.pushed->id];
                st.laterSibling.pop_back();
            }
            st.children.resize(f.begin);
            st.frames.pop_back();
            continue;
        }
        const CallNode* n = st.children[f.next++];
        const bool later = f.next < st.children.size();
        const size_t depth = st.frames.size();
        text.assign(1, ' ');
        for (size_t j = 0; j + 1 < depth && text.size() < 255; ++j) {
            text += st.laterSibling[j] ? st.chars.vertical : ' ';
            text += "  ";
        }
        text += later ? st.chars.tee : st.chars.corner;
        text += st.chars.horizontal;
        text += st.chars.horizontal;
        text += n->function->rawName;
        const FunctionRecord* fn = n->function;
        if (st.onPath[fn->id] > 0) {
            text += "...";
        } else if (st.seenAbove(n)) {
            text += " (see above)";
        } else {
            ++st.onPath[fn->id];
            st.laterSibling.push_back(later ? 1 : 0);
            st.frames.push_back(st.open(n, fn));
        }
        if (text.size() > 255) text.resize(255);
        return true;
    }
    return false;
}

}  // namespace analyzer

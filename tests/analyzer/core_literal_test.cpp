// The final analysis written plainly, as its rules read (linear searches, recursion, a whole
// tree search for every source, stored hierarchy lines with a backward pass for the connecting
// lines), compared with the indexed implementation on generated programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "analyzer/externals.h"
#include "analyzer/reserved.h"
#include "core_support.h"
#include "bench/callgraphs.h"
#include "platform/paths.h"

using namespace coretest;

namespace literal {

std::string pad(const std::string& n) {
    std::string k = n;
    if (k.size() < 20) k.append(20 - k.size(), ' ');
    return k;
}

bool declares(const FunctionRecord& f, const std::string& up) {
    for (const auto& d : f.declared)
        if (plat::upCase(d) == up) return true;
    return false;
}

void addCaller(FunctionRecord& f, FunctionRecord* c) {
    for (FunctionRecord* x : f.callers)
        if (x == c) return;
    f.callers.push_back(c);
}

void completeCallTree(AnalysisTables& t) {
    CallNode* root = t.callTreeRoot;
    std::vector<CallNode*> outerPath;
    std::function<void(CallNode*, CallNode*, CallNode*)> visit = [&](CallNode* n,
                                                                     CallNode* parent,
                                                                     CallNode* prev) {
        if (!n) return;
        visit(n->nextSibling, parent, n);
        for (CallNode* p : outerPath)
            if (p == n) return;
        CallNode* s = n;
        bool found = false;
        if (s->isDefinition) {
            std::vector<FunctionRecord*> path;
            std::function<void(CallNode*)> search = [&](CallNode* head) {
                for (CallNode* x = head; x; x = x->nextSibling) {
                    if (x == s) continue;
                    bool onPath = false;
                    for (FunctionRecord* f : path)
                        if (f == x->function) onPath = true;
                    if (onPath) continue;
                    if ((x->function == s->function || x->function->name == s->function->name) &&
                        !x->firstChild) {
                        x->firstChild = s->firstChild;
                        const auto sc = s->function->callers;
                        for (FunctionRecord* c : sc) addCaller(*x->function, c);
                        const auto tc = x->function->callers;
                        for (FunctionRecord* c : tc) addCaller(*s->function, c);
                        found = true;
                        continue;
                    }
                    path.push_back(x->function);
                    search(x->firstChild);
                    path.pop_back();
                }
            };
            search(root->firstChild);
        }
        if (found) {
            if (!prev)
                parent->firstChild = s->nextSibling;
            else
                prev->nextSibling = s->nextSibling;
        }
        outerPath.push_back(n);
        visit(n->firstChild, n, nullptr);
        outerPath.pop_back();
    };
    visit(root->firstChild, root, nullptr);
}

FunctionRecord* firstInCallerListByQualified(AnalysisTables& t, const std::string& q) {
    for (size_t i = 1; i < t.callerList.size(); ++i)
        if (t.callerList[i]->qualifiedName == q) return t.callerList[i];
    return nullptr;
}

bool reaches(AnalysisTables& t, const std::string& up, FunctionRecord* s) {
    for (size_t i = 1; i < t.callerList.size(); ++i) {
        if (t.callerList[i]->name != up) continue;
        std::set<FunctionRecord*> visited{t.callerList[i]};
        bool found = false;
        std::function<void(FunctionRecord*)> up1 = [&](FunctionRecord* f) {
            for (FunctionRecord* q : f->callers) {
                if (found || visited.count(q)) continue;
                visited.insert(q);
                if (q == s) {
                    found = true;
                    return;
                }
                up1(q);
            }
        };
        up1(t.callerList[i]);
        if (found) return true;
    }
    return false;
}

void passA(AnalysisTables& t) {
    for (auto& [key, s] : t.symbols) {
        if (s->reservedOnly || s->definedLine != 0 || s->rawName.empty()) continue;
        const std::string up = s->upperName();
        if (up.rfind("LAMBDA#", 0) == 0) continue;
        if (s->scope == t.root) {
            std::vector<ReferenceGroup*> keep;
            for (ReferenceGroup* g : s->references) {
                FunctionRecord* start = firstInCallerListByQualified(t, g->function->qualifiedName);
                bool attached = false;
                if (start) {
                    std::set<FunctionRecord*> visited{start};
                    std::function<void(FunctionRecord*)> search = [&](FunctionRecord* f) {
                        for (FunctionRecord* q : f->callers) {
                            if (visited.count(q)) continue;
                            visited.insert(q);
                            if (declares(*q, up)) {
                                auto it = t.symbols.find(pad(up) + q->qualifiedName);
                                if (it == t.symbols.end()) continue;
                                SymbolRecord* local = it->second;
                                bool has = false;
                                for (ReferenceGroup* lg : local->references)
                                    if (lg->function == g->function) has = true;
                                if (!has) {
                                    ReferenceGroup* copy =
                                        t.createGroup(g->function, g->file, g->lines);
                                    copy->dynamic = true;
                                    local->references.push_back(copy);
                                    attached = true;
                                }
                            } else {
                                search(q);
                            }
                        }
                    };
                    search(start);
                }
                if (!attached) keep.push_back(g);
            }
            s->references = keep;
        } else if (s->references.empty() && s->scope->name.rfind("FOREACH#", 0) != 0) {
            bool merged = false;
            if (reaches(t, up, s->scope)) {
                auto it = t.symbols.find(pad(up) + "(GLOBAL)");
                if (it != t.symbols.end() && it->second->scope == t.root) {
                    it->second->scope = s->scope;
                    it->second->declaredLine = s->declaredLine;
                    s->rawName.clear();
                    --t.symbolCount;
                    merged = true;
                }
            }
            if (!merged)
                t.addWarning(s->scope->file, WarningKind::DeclaredNeverUsed, s->rawName,
                             s->declaredLine);
        }
    }
}

void passB(AnalysisTables& t) {
    for (auto& [key, s] : t.symbols) {
        if (s->reservedOnly || s->definedLine != 0 || s->rawName.empty()) continue;
        const std::string up = s->upperName();
        if (up.rfind("LAMBDA#", 0) == 0) continue;
        const auto refs = s->references;
        for (ReferenceGroup* g : refs) {
            if (g->callLines().empty()) continue;
            if (isExternal(t, up)) {
                s->definedLine = -2;
                ++t.functionCount;
                continue;
            }
            if (s->scope != t.root) {
                if (reaches(t, up, s->scope)) {
                    auto it = t.symbols.find(pad(up) + "(GLOBAL)");
                    if (it != t.symbols.end() && it->second->scope == t.root) {
                        s->definedIn = it->second->definedIn;
                        s->definedLine = it->second->definedLine;
                        it->second->rawName.clear();
                        --t.symbolCount;
                        break;
                    }
                }
            } else if (isReserved(up)) {
                continue;
            }
            s->definedLine = -1;
            ++t.functionCount;
            for (int32_t line : g->callLines())
                t.addWarning(g->file, WarningKind::UndefinedFunction, s->rawName, line);
        }
    }
}

void passC(AnalysisTables& t) {
    for (auto& [key, s] : t.symbols) {
        if (s->scope != t.root || s->reservedOnly || s->definedLine != 0 ||
            s->rawName.empty() || s->rawName.rfind("lambda#", 0) == 0)
            continue;
        bool anySet = false;
        for (ReferenceGroup* g : s->references)
            if (!g->setLines().empty()) anySet = true;
        if (anySet || isExternal(t, s->upperName())) continue;
        for (ReferenceGroup* g : s->references)
            for (int32_t line : g->refLines())
                t.addWarning(g->file, WarningKind::UnsetInScope, s->rawName, line);
    }
}

// All lines (the root's first), then the connecting lines in one backward pass.
std::vector<std::string> hierarchy(const AnalysisTables& t, char corner, char hor, char tee,
                                   char ver) {
    std::vector<std::string> lines;
    std::vector<const FunctionRecord*> path{t.root};
    int depth = 1;
    auto lineOf = [&](const CallNode* n) {
        std::string s = " ";
        if (depth > 0) s += std::string(3 * depth - 3, ' ') + corner + hor + hor;
        return s + n->function->rawName;
    };
    lines.push_back(lineOf(t.callTreeRoot));
    auto onPath = [&](const FunctionRecord* f) {
        return std::find(path.begin(), path.end(), f) != path.end();
    };
    // Lines under n, counted until they pass 50.
    std::function<int(const CallNode*)> under = [&](const CallNode* n) {
        int count = 0;
        path.push_back(n->function);
        for (const CallNode* c = n->firstChild; c && count <= 50; c = c->nextSibling) {
            ++count;
            if (!onPath(c->function)) count += under(c);
        }
        path.pop_back();
        return count;
    };
    std::set<const CallNode*> listed;   // heads of callee lists listed in full
    std::function<void(const CallNode*)> emit = [&](const CallNode* n) {
        if (!n) return;
        emit(n->nextSibling);
        std::string s = lineOf(n);
        bool marked = false;
        for (const FunctionRecord* f : path)
            if (f == n->function) marked = true;
        if (marked) {
            lines.push_back(s + "...");
            return;
        }
        if (n->firstChild && listed.count(n->firstChild) && under(n) > 50) {
            lines.push_back(s + " (see above)");
            return;
        }
        if (n->firstChild) listed.insert(n->firstChild);
        lines.push_back(s);
        path.push_back(n->function);
        ++depth;
        emit(n->firstChild);
        --depth;
        path.pop_back();
    };
    emit(t.callTreeRoot->firstChild);
    for (size_t i = lines.size(); i-- > 0;) {
        size_t c = lines[i].find(corner);
        if (c == std::string::npos) continue;
        for (size_t j = i; j-- > 0;) {
            std::string& up = lines[j];
            if (up.size() < c || up[c - 1] != ' ') break;
            up[c] = up[c] == corner ? tee : ver;
        }
    }
    lines.erase(lines.begin());
    for (auto& l : lines)
        if (l.size() > 255) l.resize(255);
    return lines;
}

}  // namespace literal

namespace {

// A random program: functions with arguments and locals, nested definitions, calls (also
// recursive and mutual), globals and locals set and used, FOREACH, LAMBDA, COND.
std::string generate(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const int functions = 3 + pick(10);
    const char* vars[] = {"a", "b", "c", "cnt", "x", "y", "lst", "tmp"};
    auto fn = [&](int i) { return "f" + std::to_string(i); };
    std::string out;
    for (int i = 0; i < functions; ++i) {
        out += "(defun " + fn(pick(functions + 2)) + " (";
        for (int k = pick(3); k > 0; --k) out += std::string(vars[pick(8)]) + " ";
        if (pick(2)) {
            out += "/ ";
            for (int k = 1 + pick(2); k > 0; --k) out += std::string(vars[pick(8)]) + " ";
        }
        out += ")\n";
        for (int k = pick(5); k > 0; --k) {
            switch (pick(9)) {
            case 0: out += "  (setq " + std::string(vars[pick(8)]) + " 1)\n"; break;
            case 1: out += "  (princ " + std::string(vars[pick(8)]) + ")\n"; break;
            case 2: out += "  (" + fn(pick(functions + 3)) + " " + vars[pick(8)] + ")\n"; break;
            case 3:
                out += "  (foreach " + std::string(vars[pick(8)]) + " lst (" +
                       fn(pick(functions)) + "))\n";
                break;
            case 4: out += "  (mapcar '(lambda (q) (" + fn(pick(functions)) + " q)) lst)\n"; break;
            case 5:
                out += "  (cond ((= " + std::string(vars[pick(8)]) + " 1) (" +
                       fn(pick(functions)) + ")) (t nil))\n";
                break;
            case 6: out += "  (defun " + fn(pick(functions)) + " () (" + fn(pick(functions)) +
                           "))\n";
                break;
            case 7: out += "  (set 'y (" + fn(pick(functions)) + "))\n"; break;
            default: out += "  (" + fn(pick(functions)) + ")\n"; break;
            }
        }
        out += ")\n";
    }
    for (int k = pick(4); k > 0; --k) out += "(" + fn(pick(functions)) + ")\n";
    if (pick(2)) out += "(setq " + std::string(vars[pick(8)]) + " 2)\n";
    return out;
}

// A program of a larger shape: a long chain (closed into a cycle or not, with mutual
// recursion inside), a wide fan, helpers shared by many callers (with calls of their own, so
// grafted subtrees are shared), nested and repeated definitions; definitions in shuffled order,
// since the order of the sources decides how deep the grafted chains grow.
std::string generateShape(unsigned seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    std::vector<std::string> defs;
    const int chain = 10 + pick(50);
    const bool cycle = pick(3) == 0;
    const bool shared = pick(3) == 0;
    for (int i = 1; i <= chain; ++i) {
        std::string d = "(defun c" + std::to_string(i) + " ()";
        if (i < chain) d += " (c" + std::to_string(i + 1) + ")";
        if (i == chain && cycle) d += " (c" + std::to_string(1 + pick(chain)) + ")";
        // Back calls (recursion) only while nothing is shared: the walks of the completion
        // follow every path through shared subtrees, which cycles multiply.
        if (!shared && pick(8) == 0) d += " (c" + std::to_string(1 + pick(i)) + ")";
        if (shared && pick(2)) d += " (util)";
        if (pick(10) == 0) d += " (defun inner () (c" + std::to_string(1 + pick(chain)) + "))";
        if (pick(12) == 0) d += " (mapcar '(lambda (q) (c" + std::to_string(i) + ")) lst)";
        defs.push_back(d + ")\n");
    }
    if (shared || pick(2))
        defs.push_back("(defun util () (helper) (c" + std::to_string(1 + pick(chain)) + "))\n");
    defs.push_back("(defun helper () (princ))\n");
    const int fan = 5 + pick(40);
    std::string hub = "(defun hub ()";
    for (int i = 1; i <= fan; ++i) hub += " (leaf" + std::to_string(i) + ")";
    defs.push_back(hub + ")\n");
    const bool commonCalls = pick(2);
    const int backToHub = pick(2) ? 1 + pick(fan) : 0;   // one leaf that calls the hub again
    for (int i = 1; i <= fan; ++i)
        defs.push_back("(defun leaf" + std::to_string(i) + " () (common)" +
                       (i == backToHub ? " (hub)" : "") + ")\n");
    defs.push_back(std::string("(defun common () ") + (commonCalls ? "(helper)" : "1") + ")\n");
    for (int k = pick(3); k > 0; --k)   // a definition repeated
        defs.push_back(defs[static_cast<size_t>(pick(static_cast<int>(defs.size())))]);
    std::shuffle(defs.begin(), defs.end(), rng);
    std::string out;
    for (const auto& d : defs) out += d;
    out += "(c1)\n(hub)\n";
    if (pick(2)) out += "(util)\n";
    return out;
}

// Limits that leave every walk of the completion to its polynomial form at once; and only the
// walk over the sources (the polynomial searches agree where the nodes of one function share
// their children, as in the call graphs below, not where a function is defined twice).
constexpr CompletionLimits kNoBudget{0, 0, 0};
constexpr CompletionLimits kOuterNoBudget{0, int64_t{1} << 40, int64_t{1} << 40};

void compareWithLiteral(const std::string& source, bool xrefReserved, const std::string& what,
                        const CompletionLimits& limits = {}) {
    Analysis fast(xrefReserved), slow(xrefReserved);
    fast.tables.externalList = slow.tables.externalList = {"F1"};
    fast.scanText(source);
    slow.scanText(source);
    ASSERT_EQ(completeCallTree(fast.host, fast.tables, limits), FailKind::None) << source;
    ASSERT_EQ(passA(fast.host, fast.tables), FailKind::None);
    ASSERT_EQ(passB(fast.host, fast.tables), FailKind::None);
    ASSERT_EQ(passC(fast.host, fast.tables), FailKind::None);
    literal::completeCallTree(slow.tables);
    literal::passA(slow.tables);
    literal::passB(slow.tables);
    literal::passC(slow.tables);
    ASSERT_EQ(dumpTables(fast.tables), dumpTables(slow.tables)) << what << "\n" << source;
    ASSERT_EQ(hierarchy(fast.tables), literal::hierarchy(slow.tables, '+', '-', '+', '|'))
        << what << "\n"
        << source;
    // The streamed lines of the completed tree equal the literal walk over the same tree.
    ASSERT_EQ(hierarchy(fast.tables), literal::hierarchy(fast.tables, '+', '-', '+', '|'))
        << what << "\n"
        << source;
}

}  // namespace

TEST(CoreLiteral, FastCompletionAgreesWithTheLiteralOneOnChainsFansAndCycles) {
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        compareWithLiteral(generateShape(seed), seed % 2 == 0, "shape seed " + std::to_string(seed));
        compareWithLiteral(generateShape(seed), seed % 2 == 0,
                           "shape seed (polynomial outer walk) " + std::to_string(seed),
                           kOuterNoBudget);
        if (testing::Test::HasFatalFailure()) return;
    }
}

TEST(CoreLiteral, FastPassesAgreeWithTheLiteralOnesOnGeneratedPrograms) {
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        compareWithLiteral(generate(seed), seed % 2 == 0, "seed " + std::to_string(seed));
        compareWithLiteral(generate(seed), seed % 2 == 0,
                           "seed (polynomial outer walk) " + std::to_string(seed), kOuterNoBudget);
        if (testing::Test::HasFatalFailure()) return;
    }
}

// Cyclic call graphs (cycles, chained diamonds, complete and random graphs) at the sizes the
// literal walks still manage: the budgeted walks and the polynomial ones both agree with them,
// and the long repeated subtrees of the hierarchy are referred to in both.
TEST(CoreLiteral, FastCompletionAgreesWithTheLiteralOneOnCyclicGraphs) {
    struct Case {
        corpus::CallShape shape;
        int from, to;
        uint64_t seeds;
    };
    const Case cases[] = {{corpus::CallShape::Cycle, 2, 11, 1},
                          {corpus::CallShape::Diamonds, 1, 5, 1},
                          {corpus::CallShape::Complete, 2, 5, 1},
                          {corpus::CallShape::Random, 3, 9, 10}};
    bool referred = false;
    for (const Case& c : cases)
        for (int n = c.from; n <= c.to; ++n)
            for (uint64_t seed = 1; seed <= c.seeds; ++seed) {
                const std::string source = corpus::callGraphProgram(c.shape, n, seed);
                const std::string what = std::string(corpus::shapeName(c.shape)) + " " +
                                         std::to_string(n) + " seed " + std::to_string(seed);
                compareWithLiteral(source, false, what);
                compareWithLiteral(source, true, what + " (polynomial walks)", kNoBudget);
                if (testing::Test::HasFatalFailure()) return;
                auto a = Analysis::of(source);
                for (const std::string& line : hierarchy(a->tables))
                    if (line.find(" (see above)") != std::string::npos) referred = true;
            }
    EXPECT_TRUE(referred);
}

TEST(CoreLiteral, HierarchyConnectingLinesMatchTheBackwardPass) {
    auto a = Analysis::of(
        "(defun main () (a) (b) (c))\n(defun a () (a1) (a2))\n(defun a1 () (a11))\n"
        "(defun b () (b1))\n(defun c () 1)\n(defun other () (a))\n");
    CallHierarchyLines lines(a->tables, {'L', '-', 'T', '|'});
    std::vector<std::string> got;
    std::string text;
    while (lines.next(text)) got.push_back(text);
    EXPECT_EQ(got, literal::hierarchy(a->tables, 'L', '-', 'T', '|'));
    EXPECT_GT(got.size(), 8u);
}


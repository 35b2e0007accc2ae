// The final analysis written plainly, as its rules read: linear searches, recursion, a whole
// tree search for every source, stored hierarchy lines with a backward pass for the connecting
// lines. Slow on purpose; only for comparing with the indexed implementation.
#include "tests/analyzer/literal_final.h"

#include <algorithm>
#include <functional>
#include <set>

#include "analyzer/externals.h"
#include "analyzer/reserved.h"
#include "platform/paths.h"

using namespace analyzer;

namespace literal {

namespace {

// Keys are the name padded with blanks to 20 characters, followed by the scope's qualified name.
// For example, "X" becomes "X" plus 19 blanks, and with "(GLOBAL)" appended it gives the key
// looked up in the passes below. Names of 20 characters or more are kept whole, not cut.
std::string pad(const std::string& n) {
    std::string k = n;
    if (k.size() < 20) k.append(20 - k.size(), ' ');
    return k;
}

// Callers pass `up` already upper-cased, so only the declared names need upper-casing. This is a
// linear search.
bool declares(const FunctionRecord& f, const std::string& up) {
    for (const auto& d : f.declared)
        if (plat::upCase(d) == up) return true;
    return false;
}

// Appends `c` only when it is not already present, so the callers list never gains a duplicate.
void addCaller(FunctionRecord& f, FunctionRecord* c) {
    for (FunctionRecord* x : f.callers)
        if (x == c) return;
    f.callers.push_back(c);
}

}  // namespace

// Gives a call node the children of a definition node for the same function, then unlinks the
// definition node. The match is by pointer or by name, and the call node must have no children
// yet. Callers are merged both ways.
void completeCallTree(AnalysisTables& t) {
    CallNode* root = t.callTreeRoot;
    std::vector<CallNode*> outerPath;
    std::function<void(CallNode*, CallNode*, CallNode*)> visit = [&](CallNode* n,
                                                                     CallNode* parent,
                                                                     CallNode* prev) {
        if (!n) return;
        // Later siblings are handled before `n`. When one of them is unlinked, its `prev` is
        // therefore a node still in the list, and `n`'s own `nextSibling` is final before `n` may
        // be removed.
        visit(n->nextSibling, parent, n);
        // A node already on the path above is not walked again, which keeps the recursion finite.
        for (CallNode* p : outerPath)
            if (p == n) return;
        CallNode* s = n;
        bool found = false;
        if (s->isDefinition) {
            std::vector<FunctionRecord*> path;
            // Depth-first over the whole tree. `path` holds the functions above `x`, and a node
            // whose function is on it is neither matched nor descended.
            std::function<void(CallNode*)> search = [&](CallNode* head) {
                for (CallNode* x = head; x; x = x->nextSibling) {
                    if (x == s) continue;
                    bool onPath = false;
                    for (FunctionRecord* f : path)
                        if (f == x->function) onPath = true;
                    if (onPath) continue;
                    // Only a childless node takes the children. The same child list is then
                    // reached from `x` and from `s` by pointer, not copied.
                    if ((x->function == s->function || x->function->name == s->function->name) &&
                        !x->firstChild) {
                        x->firstChild = s->firstChild;
                        // The lists are copied before looping because, when `x` and `s` share one
                        // function, `addCaller` pushes onto the very vector being read.
                        const auto sc = s->function->callers;
                        for (FunctionRecord* c : sc) addCaller(*x->function, c);
                        const auto tc = x->function->callers;
                        for (FunctionRecord* c : tc) addCaller(*s->function, c);
                        found = true;
                        // The matched node is not searched further, since its children are now
                        // those of `s`.
                        continue;
                    }
                    path.push_back(x->function);
                    search(x->firstChild);
                    path.pop_back();
                }
            };
            search(root->firstChild);
        }
        // If `s` was the first child, the parent's head moves past it; otherwise the previous
        // sibling's link skips it.
        if (found) {
            if (!prev)
                parent->firstChild = s->nextSibling;
            else
                prev->nextSibling = s->nextSibling;
        }
        outerPath.push_back(n);
        // The walk still descends into `n`'s children even when `n` was just unlinked.
        visit(n->firstChild, n, nullptr);
        outerPath.pop_back();
    };
    visit(root->firstChild, root, nullptr);
}

namespace {

// The search starts at index 1, so entry 0 is never returned. It returns the first match by
// qualified name, or null.
FunctionRecord* firstInCallerListByQualified(AnalysisTables& t, const std::string& q) {
    for (size_t i = 1; i < t.callerList.size(); ++i)
        if (t.callerList[i]->qualifiedName == q) return t.callerList[i];
    return nullptr;
}

bool isDataLine(const AnalysisTables& t, const ReferenceGroup& g, int32_t line) {
    for (int32_t d : t.dataLines(g.lines))
        if (d == line) return true;
    return false;
}

// Returns true when `s` is among the callers, direct or transitive, of any caller-list function
// named `up`. That is, `s` calls such a function. The `visited` set stops cycles in the callers
// graph.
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

}  // namespace

// Moves each global record's reference groups to locals declared by a caller of the referencing
// function. Groups that go to no local stay with the global. Locals left without references are
// then judged unused.
void passA(AnalysisTables& t) {
    // If the local's scope reaches a function of the same name and a global record exists, the
    // global takes over the local's scope and declared line. The local is marked merged, and no
    // warning is given.
    auto unusedLocal = [&](SymbolRecord* s, const std::string& up) {
        bool merged = false;
        if (reaches(t, up, s->scope)) {
            auto it = t.symbols.find(pad(up) + "(GLOBAL)");
            if (it != t.symbols.end() && it->second->scope == t.root) {
                it->second->scope = s->scope;
                it->second->declaredLine = s->declaredLine;
                s->mergedAway = true;
                --t.symbolCount;
                merged = true;
            }
        }
        if (!merged && !s->handlerArgument)
            t.addWarning(s->scope->file, WarningKind::DeclaredNeverUsed, s->rawName,
                         s->declaredLine);
    };
    // Locals whose scope sorts before "(GLOBAL)" are judged after every record of their name.
    std::vector<SymbolRecord*> waiting;
    // Keys sort by name, then scope, so a local scoped "!FOO" comes before "X (GLOBAL)". That
    // global may still hand it references, so it is judged only once the name changes.
    std::string waitingName;
    auto judgeWaiting = [&] {
        for (SymbolRecord* w : waiting)
            if (w->references.empty()) unusedLocal(w, waitingName);
        waiting.clear();
    };
    for (auto& [key, s] : t.symbols) {
        if (!waiting.empty() && s->upperName() != waitingName) judgeWaiting();
        if (s->reservedOnly || s->definition != Definition::None || s->mergedAway) continue;
        const std::string up = s->upperName();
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
                            // Upward search stops at a caller that declares the name; callers
                            // above it are not searched on that branch.
                            if (declares(*q, up)) {
                                auto it = t.symbols.find(pad(up) + q->qualifiedName);
                                if (it == t.symbols.end()) continue;
                                SymbolRecord* local = it->second;
                                // A local gets at most one group per referencing function.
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
            // Only the groups attached to no local stay on the global.
            s->references = keep;
        } else if (s->references.empty() && s->scope->kind != FunctionKind::Foreach) {
            if (s->scope->qualifiedName < "(GLOBAL)") {
                waiting.push_back(s);
                waitingName = up;
            } else {
                unusedLocal(s, up);
            }
        }
    }
    judgeWaiting();
}

// Resolves symbols that have call lines. An external name becomes External. A local whose scope
// reaches a function of that name takes the global record's definition, and the global is merged
// away. A global reserved name is skipped. Anything else becomes Undefined, with a warning per
// call line.
void passB(AnalysisTables& t) {
    for (auto& [key, s] : t.symbols) {
        if (s->reservedOnly || s->definition != Definition::None || s->mergedAway) continue;
        const std::string up = s->upperName();
        // The loop runs over a copy of the reference list.
        const auto refs = s->references;
        for (ReferenceGroup* g : refs) {
            if (g->callLines().empty()) continue;
            if (isExternal(t, up, ExternalUse::Call)) {
                s->definition = Definition::External;
                ++t.functionCount;
                continue;
            }
            if (s->scope != t.root) {
                if (reaches(t, up, s->scope)) {
                    auto it = t.symbols.find(pad(up) + "(GLOBAL)");
                    if (it != t.symbols.end() && it->second->scope == t.root) {
                        s->definedIn = it->second->definedIn;
                        s->definition = it->second->definition;
                        s->definedLine = it->second->definedLine;
                        it->second->mergedAway = true;
                        --t.symbolCount;
                        break;
                    }
                }
            } else if (isReserved(up)) {
                continue;
            }
            // Locals reach this point when no merge happened; the reserved check applies only to
            // globals.
            s->definition = Definition::Undefined;
            ++t.functionCount;
            for (int32_t line : g->callLines())
                t.addWarning(g->file, WarningKind::UndefinedFunction, s->rawName, line);
        }
    }
}

// Warns on each reference line of an undefined global that is never set, not self-evaluating and
// not an external value. Data lines are excluded.
void passC(AnalysisTables& t) {
    for (auto& [key, s] : t.symbols) {
        if (s->scope != t.root || s->reservedOnly || s->definition != Definition::None ||
            s->mergedAway)
            continue;
        bool anySet = false;
        for (ReferenceGroup* g : s->references)
            if (!g->setLines().empty()) anySet = true;
        if (anySet || isSelfEvaluating(s->upperName()) ||
            isExternal(t, s->upperName(), ExternalUse::Read))
            continue;
        // Lines where the name stands only as quoted data read nothing.
        for (ReferenceGroup* g : s->references)
            for (int32_t line : g->refLines())
                if (!isDataLine(t, *g, line))
                    t.addWarning(g->file, WarningKind::UnsetInScope, s->rawName, line);
    }
}

// All lines (the root's first), then the connecting lines in one backward pass.
std::vector<std::string> hierarchy(const AnalysisTables& t, char corner, char hor, char tee,
                                   char ver) {
    std::vector<std::string> lines;
    std::vector<const FunctionRecord*> path{t.root};
    // Depth 1 puts top-level corners at column 1; each deeper level adds 3 blanks.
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
    // Siblings are emitted before `n`, so lines appear in reverse sibling order.
    std::function<void(const CallNode*)> emit = [&](const CallNode* n) {
        if (!n) return;
        emit(n->nextSibling);
        std::string s = lineOf(n);
        bool marked = false;
        for (const FunctionRecord* f : path)
            if (f == n->function) marked = true;
        // Recursion is cut with "..." instead of descending again.
        if (marked) {
            lines.push_back(s + "...");
            return;
        }
        // A child list already listed in full, and over 50 lines, is shown once only. Call nodes
        // may share child lists after `completeCallTree`.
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
    // For each line's corner at column `c`, walks upward. A corner above at `c` becomes a tee, and
    // anything else there becomes a vertical bar. The walk stops at a line shorter than `c` or one
    // without a blank before `c`, i.e. the parent's text. Every line starts with a blank, so `c`
    // is at least 1.
    for (size_t i = lines.size(); i-- > 0;) {
        size_t c = lines[i].find(corner);
        if (c == std::string::npos) continue;
        for (size_t j = i; j-- > 0;) {
            std::string& up = lines[j];
            if (up.size() < c || up[c - 1] != ' ') break;
            up[c] = up[c] == corner ? tee : ver;
        }
    }
    // The root's line only bounds the upward walks and is dropped from the result.
    lines.erase(lines.begin());
    for (auto& l : lines)
        if (l.size() > 255) l.resize(255);
    return lines;
}

}  // namespace literal

// The final analysis: call tree completion, passes A, B and C, the call hierarchy lines, and
// the run of one program. Every walk uses an explicit stack.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "analyzer/externals.h"
#include "analyzer/reserved.h"
#include "analyzer/scanner.h"

namespace analyzer {

namespace {

constexpr int kEscEvery = 1024;       // walk steps between two keyboard tests

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// A LAMBDA's pseudo-function ("LAMBDA#03", however LAMBDA was written). The name as written
// is read rather than the upper-cased one: it lies in the record, the other elsewhere.
bool lambdaName(const SymbolRecord& s) { return startsWithUpper(s.rawName, "LAMBDA#"); }

// Half-cell steps of the progress bar: at most `limit`, one after every `every` items.
class BarSteps {
public:
    BarSteps(AnalysisHost& host, int32_t symbolCount, int limit)
        : host_(host), every_(std::max<int32_t>(1, symbolCount / 13)), limit_(limit) {}
    void item() {
        if (++count_ % every_ == 0 && taken_ < limit_) {
            ++taken_;
            host_.finalAnalysisStep();
        }
    }
    void finish() {
        while (taken_ < limit_) {
            ++taken_;
            host_.finalAnalysisStep();
        }
    }

private:
    AnalysisHost& host_;
    int32_t every_, count_ = 0;
    int limit_, taken_ = 0;
};

// ---- Call tree completion --------------------------------------------------------------------

class Completion {
public:
    Completion(AnalysisHost& host, AnalysisTables& t, const CompletionLimits& limits)
        : host_(host), t_(t), bar_(host, t.symbolCount, 12), limits_(limits) {
        const size_t nodes = static_cast<size_t>(t.callNodeCount());
        outerEntered_.assign(nodes, 0);
        searchLeft_ = limits.searchSteps;
        referrers_.resize(nodes);
        nodeById_.assign(nodes, nullptr);
        onOuterPath_.assign(nodes, 0);
        seen_.assign(nodes, 0);
        onPath_.assign(static_cast<size_t>(t.functionRecordCount()), 0);
        // Index every node reachable from the root: referrers, and the nodes by name in the
        // order they are reached (counted first, then laid out in one array).
        std::vector<CallNode*> reached;
        std::vector<CallNode*> stack{t.callTreeRoot};
        std::vector<char> indexed(nodes, 0);
        indexed[t.callTreeRoot->id] = 1;
        nameStart_.assign(static_cast<size_t>(t.names.size()) + 1, 0);
        while (!stack.empty()) {
            CallNode* n = stack.back();
            stack.pop_back();
            nodeById_[n->id] = n;
            reached.push_back(n);
            const auto name = static_cast<size_t>(n->function->nameId);
            if (nameStart_[name + 1]++ == 0) usedNames_.push_back(n->function->nameId);
            if (CallNode* c = n->firstChild) {
                addReferrer(referrers_[c->id].asFirstChild, n->id);
                if (!indexed[c->id]) indexed[c->id] = 1, stack.push_back(c);
            }
            if (CallNode* s = n->nextSibling) {
                addReferrer(referrers_[s->id].asSibling, n->id);
                if (!indexed[s->id]) indexed[s->id] = 1, stack.push_back(s);
            }
        }
        for (size_t name = 1; name < nameStart_.size(); ++name)
            nameStart_[name] += nameStart_[name - 1];
        byName_.resize(reached.size());
        std::vector<int32_t> fill(nameStart_.begin(), nameStart_.end() - 1);
        for (CallNode* n : reached)
            byName_[static_cast<size_t>(fill[static_cast<size_t>(n->function->nameId)]++)] = n;
        // Places in the root's chain. Sources only ever leave that chain, so the order of
        // these numbers stays the order of the chain.
        rootRank_.assign(nodes, -1);
        int32_t rank = 0;
        for (CallNode* n = t.callTreeRoot->firstChild; n && rootRank_[n->id] < 0;
             n = n->nextSibling)
            rootRank_[n->id] = rank++;
        indexTree();
    }

    FailKind run() {
        struct Item {
            enum Kind { Chain, Node, Exit } kind;
            CallNode* node;
            CallNode* parent;
            CallNode* prev;
        };
        std::vector<Item> stack;
        stack.push_back({Item::Chain, t_.callTreeRoot->firstChild, t_.callTreeRoot, nullptr});
        std::vector<CallNode*> chain;
        while (!stack.empty()) {
            Item it = stack.back();
            stack.pop_back();
            if (it.kind == Item::Exit) {
                onOuterPath_[it.node->id] = 0;
                continue;
            }
            if (it.kind == Item::Chain) {
                collectChain(it.node, chain);
                CallNode* prev = nullptr;
                for (CallNode* n : chain) {
                    stack.push_back({Item::Node, n, it.parent, prev});
                    prev = n;
                }
                continue;
            }
            CallNode* n = it.node;
            if (onOuterPath_[n->id]) continue;
            // Every path is followed while the budget lasts; past it, a node already entered
            // is not entered again (only a definition reached anew through a shared subtree
            // could still find a target there).
            if (++outerSteps_ > limits_.outerSteps && outerEntered_[n->id]) continue;
            outerEntered_[n->id] = 1;
            if (FailKind k = tick(); k != FailKind::None) return k;
            bar_.item();
            if (FailKind k = processSource(n, it.parent, it.prev); k != FailKind::None) return k;
            onOuterPath_[n->id] = 1;
            stack.push_back({Item::Exit, n, nullptr, nullptr});
            stack.push_back({Item::Chain, n->firstChild, n, nullptr});
        }
        bar_.finish();
        return FailKind::None;
    }

private:
    AnalysisHost& host_;
    AnalysisTables& t_;
    BarSteps bar_;
    CompletionLimits limits_;
    int64_t outerSteps_ = 0;
    std::vector<char> outerEntered_;
    int64_t searchLeft_ = 0;   // steps left for searches that follow every path
    // The nodes pointing at a node as their first child or next sibling, by number: mostly
    // one, which is kept in place; the rare further ones go to a list of their own in a pool.
    struct Referrers {
        int32_t first = -1;
        int32_t rest = -1;   // place of the further ones in restPool_; -1 for none yet
    };
    // Both of a node together, 16 bytes: the search for a node's way up reads them in one
    // look, by number, without visiting the nodes, and the whole array stays in the cache.
    struct Links {
        Referrers asFirstChild, asSibling;
    };
    std::vector<std::vector<int32_t>> restPool_;
    void addReferrer(Referrers& r, int32_t n) {
        if (r.first < 0) {
            r.first = n;
            return;
        }
        if (r.rest < 0) {
            r.rest = static_cast<int32_t>(restPool_.size());
            restPool_.emplace_back();
        }
        restPool_[static_cast<size_t>(r.rest)].push_back(n);
    }
    void dropReferrer(Referrers& r, int32_t n) {
        if (r.first < 0) return;
        std::vector<int32_t>* rest =
            r.rest < 0 ? nullptr : &restPool_[static_cast<size_t>(r.rest)];
        if (r.first == n) {
            if (!rest || rest->empty()) {
                r.first = -1;
            } else {
                r.first = rest->front();
                rest->erase(rest->begin());
            }
            return;
        }
        if (!rest) return;
        auto it = std::find(rest->begin(), rest->end(), n);
        if (it != rest->end()) rest->erase(it);
    }
    size_t referrerCount(const Referrers& r) const {
        if (r.first < 0) return 0;
        return 1 + (r.rest < 0 ? 0 : restPool_[static_cast<size_t>(r.rest)].size());
    }
    int32_t referrerAt(const Referrers& r, size_t i) const {
        return i == 0 ? r.first : restPool_[static_cast<size_t>(r.rest)][i - 1];
    }
    std::vector<Links> referrers_;
    std::vector<CallNode*> nodeById_;   // the nodes the lists name
    struct Step {
        int32_t node;
        int32_t from;       // index of the step this one came from
        bool parentStep;    // node is a parent of the step it came from
    };
    std::vector<Step> pathSteps_;
    std::vector<int32_t> pathOpen_;
    // Reachable nodes by the number of their function's name (those of name k are
    // byName_[nameStart_[k]] up to byName_[nameStart_[k + 1]]), and the numbers in use.
    std::vector<CallNode*> byName_;
    std::vector<int32_t> nameStart_;
    std::vector<int32_t> usedNames_;
    std::span<CallNode* const> named(int32_t nameId) const {
        const auto k = static_cast<size_t>(nameId);
        return {byName_.data() + nameStart_[k],
                static_cast<size_t>(nameStart_[k + 1] - nameStart_[k])};
    }
    std::span<CallNode* const> sameName(const CallNode* s) const {
        return named(s->function->nameId);
    }
    std::vector<char> onOuterPath_;
    std::vector<int32_t> seen_;
    int32_t epoch_ = 0;
    std::vector<int32_t> onPath_;
    // Place of a node in the root's chain while it is linked there; -1 for any other node.
    std::vector<int32_t> rootRank_;

    // While the tree is still a tree (every chain of children hangs under one live node, no
    // subtree shared), a target's way up is known from its chain's owner and its place from
    // the order number of its chain, so no search walks the tree. The first sharing hands
    // over to the general search below for the rest of the run.
    bool treeMode_ = false;
    std::vector<int32_t> chainOf_;         // by node: its chain of siblings, -1 for none
    std::vector<CallNode*> chainOwner_;    // by chain: the live node whose children it holds
    std::vector<int32_t> label_;           // by node: ascending along every chain
    std::vector<char> dead_;               // by node: unlinked source, no longer reachable
    // By name: whether a node of this name can have a repeated function above it. Only a
    // cycle among names (parent name -> child name, a relation that grafts never extend, as a
    // target has its source's name) can repeat a function on a path or put a source above a
    // target of its own name; names that no such cycle reaches need no look at their path.
    std::vector<int32_t> nameOf_;          // by node
    std::vector<char> taintedName_;
    std::vector<CallNode*> treeTargets_, ancestors_, ordered_;
    std::vector<std::pair<std::pair<int32_t, int32_t>, CallNode*>> links_;
    std::vector<int32_t> targetMark_;
    std::vector<std::pair<ptrdiff_t, ptrdiff_t>> orderStack_;

    void indexTree() {
        const size_t nodes = static_cast<size_t>(t_.callNodeCount());
        chainOf_.assign(nodes, -1);
        label_.assign(nodes, 0);
        dead_.assign(nodes, 0);
        targetMark_.assign(nodes, 0);
        treeMode_ = true;
        int32_t label = 0;
        std::vector<CallNode*> owners{t_.callTreeRoot};
        while (!owners.empty() && treeMode_) {
            CallNode* o = owners.back();
            owners.pop_back();
            if (!o->firstChild) continue;
            const auto chain = static_cast<int32_t>(chainOwner_.size());
            chainOwner_.push_back(o);
            for (CallNode* n = o->firstChild; n; n = n->nextSibling) {
                if (chainOf_[n->id] >= 0 || n == t_.callTreeRoot) {
                    treeMode_ = false;   // a node in two places: not a tree
                    break;
                }
                chainOf_[n->id] = chain;
                label_[n->id] = label++;
                owners.push_back(n);
            }
        }
        if (!treeMode_) return;

        // Names and their parent -> child relation.
        nameOf_.assign(nodes, -1);
        int32_t names = 0;
        for (int32_t used : usedNames_) {
            for (CallNode* n : named(used)) nameOf_[n->id] = names;
            ++names;
        }
        std::vector<int32_t> start(static_cast<size_t>(names) + 1, 0), edges;
        for (size_t id = 0; id < nodes; ++id)
            if (chainOf_[id] >= 0) ++start[static_cast<size_t>(
                                       nameOf_[chainOwner_[chainOf_[id]]->id]) + 1];
        for (size_t v = 0; v < static_cast<size_t>(names); ++v) start[v + 1] += start[v];
        edges.resize(static_cast<size_t>(start.back()));
        std::vector<int32_t> fill(start.begin(), start.end() - 1);
        for (size_t id = 0; id < nodes; ++id)
            if (chainOf_[id] >= 0)
                edges[static_cast<size_t>(
                    fill[static_cast<size_t>(nameOf_[chainOwner_[chainOf_[id]]->id])]++)] =
                    nameOf_[id];

        // Names on a cycle (strongly connected components, iteratively), then everything
        // they reach.
        const auto count = static_cast<size_t>(names);
        std::vector<int32_t> index(count, -1), low(count, 0), component(count, -1);
        std::vector<char> onStack(count, 0), cyclic(count, 0);
        std::vector<int32_t> sccStack;
        std::vector<std::pair<int32_t, int32_t>> calls;   // (name, next edge)
        int32_t next = 0;
        for (int32_t root = 0; root < names; ++root) {
            if (index[static_cast<size_t>(root)] >= 0) continue;
            auto enter = [&](int32_t v) {
                index[static_cast<size_t>(v)] = low[static_cast<size_t>(v)] = next++;
                sccStack.push_back(v);
                onStack[static_cast<size_t>(v)] = 1;
                calls.push_back({v, start[static_cast<size_t>(v)]});
            };
            enter(root);
            while (!calls.empty()) {
                auto& [v, e] = calls.back();
                const auto vi = static_cast<size_t>(v);
                if (e < start[vi + 1]) {
                    const int32_t w = edges[static_cast<size_t>(e++)];
                    const auto wi = static_cast<size_t>(w);
                    if (w == v) cyclic[vi] = 1;
                    if (index[wi] < 0)
                        enter(w);
                    else if (onStack[wi])
                        low[vi] = std::min(low[vi], index[wi]);
                    continue;
                }
                const int32_t done = v;
                calls.pop_back();
                const auto di = static_cast<size_t>(done);
                if (!calls.empty()) {
                    const auto pi = static_cast<size_t>(calls.back().first);
                    low[pi] = std::min(low[pi], low[di]);
                }
                if (low[di] != index[di]) continue;
                size_t members = 0, from = sccStack.size();
                do {
                    --from;
                    ++members;
                } while (sccStack[from] != done);
                for (size_t i = from; i < sccStack.size(); ++i) {
                    const auto m = static_cast<size_t>(sccStack[i]);
                    onStack[m] = 0;
                    component[m] = done;
                    if (members > 1) cyclic[m] = 1;
                }
                sccStack.resize(from);
            }
        }
        taintedName_.assign(count, 0);
        std::vector<int32_t> reach;
        for (size_t v = 0; v < count; ++v)
            if (cyclic[v]) taintedName_[v] = 1, reach.push_back(static_cast<int32_t>(v));
        while (!reach.empty()) {
            const auto v = static_cast<size_t>(reach.back());
            reach.pop_back();
            for (int32_t e = start[v]; e < start[v + 1]; ++e) {
                const auto w = static_cast<size_t>(edges[static_cast<size_t>(e)]);
                if (!taintedName_[w]) taintedName_[w] = 1, reach.push_back(static_cast<int32_t>(w));
            }
        }
    }

    // The live node above n (the root for the root's chain), or null when the tree shape is
    // not vouched for.
    CallNode* ownerOf(const CallNode* n) const {
        const int32_t chain = chainOf_[n->id];
        if (chain < 0) return nullptr;
        CallNode* o = chainOwner_[static_cast<size_t>(chain)];
        if (o != t_.callTreeRoot && dead_[o->id]) return nullptr;
        return o;
    }

    // Whether the search for s reaches candidate c: no function twice on its way down and s
    // not on it. -1: the way up is not known.
    int pathAllows(CallNode* c, const CallNode* s) {
        ancestors_.clear();
        const size_t limit = chainOf_.size();
        for (CallNode* x = c;;) {
            CallNode* o = ownerOf(x);
            if (!o || ancestors_.size() > limit) return -1;
            if (o == t_.callTreeRoot) break;
            ancestors_.push_back(o);
            x = o;
        }
        bool ok = true;
        size_t counted = 0;
        for (; counted < ancestors_.size() && ok; ++counted) {
            CallNode* a = ancestors_[counted];
            if (a == s || onPath_[a->function->id]++ > 0) ok = false;
        }
        if (ok && onPath_[c->function->id] > 0) ok = false;
        for (size_t i = 0; i < counted; ++i) --onPath_[ancestors_[i]->function->id];
        return ok ? 1 : 0;
    }

    // Puts the targets into the order in which the search meets them: the union of their
    // ways up, each level ordered by the chain order numbers. False when a way up is unknown.
    bool orderTargets(std::vector<CallNode*>& targets) {
        ++epoch_;
        links_.clear();
        for (CallNode* target : targets) {
            targetMark_[target->id] = epoch_;
            for (CallNode* x = target; seen_[x->id] != epoch_;) {
                seen_[x->id] = epoch_;
                CallNode* o = ownerOf(x);
                if (!o) return false;
                links_.push_back({{o->id, label_[x->id]}, x});
                if (o == t_.callTreeRoot) break;
                x = o;
            }
        }
        std::sort(links_.begin(), links_.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        auto childrenOf = [&](const CallNode* o) {
            auto lo = std::lower_bound(
                links_.begin(), links_.end(), o->id,
                [](const auto& link, int32_t id) { return link.first.first < id; });
            auto hi = lo;
            while (hi != links_.end() && hi->first.first == o->id) ++hi;
            return std::make_pair(lo - links_.begin(), hi - links_.begin());
        };
        ordered_.clear();
        std::vector<std::pair<ptrdiff_t, ptrdiff_t>>& stack = orderStack_;
        stack.assign(1, childrenOf(t_.callTreeRoot));
        while (!stack.empty()) {
            auto& [from, to] = stack.back();
            if (from == to) {
                stack.pop_back();
                continue;
            }
            CallNode* x = links_[static_cast<size_t>(from++)].second;
            if (targetMark_[x->id] == epoch_)
                ordered_.push_back(x);
            else
                stack.push_back(childrenOf(x));
        }
        if (ordered_.size() != targets.size()) return false;
        targets.swap(ordered_);
        return true;
    }

    // The source handled while the tree is a tree; false leaves it to the general search
    // (nothing changed yet).
    bool processInTree(CallNode* s, CallNode* parent, CallNode* prev) {
        if (dead_[s->id] || chainOf_[s->id] < 0) return false;
        std::vector<CallNode*>& targets = treeTargets_;
        targets.clear();
        const std::span<CallNode* const> found = sameName(s);
        if (found.empty()) return true;
        for (CallNode* c : found) {
            if (c == s || c->firstChild || dead_[c->id]) continue;
            if (taintedName_[static_cast<size_t>(nameOf_[c->id])]) {
                const int allows = pathAllows(c, s);
                if (allows < 0) return false;
                if (allows == 0) continue;
            } else if (!ownerOf(c)) {
                return false;
            }
            targets.push_back(c);
        }
        if (targets.empty()) return true;
        if (targets.size() > 1 && !orderTargets(targets)) return false;
        CallNode* owner = ownerOf(s);
        for (CallNode* target : targets) graft(s, target);
        if (CallNode* children = s->firstChild) {
            if (targets.size() > 1)
                treeMode_ = false;   // one subtree under several nodes from now on
            else
                chainOwner_[static_cast<size_t>(chainOf_[children->id])] = targets.front();
        }
        if (!prev) {
            // Unlinked from a parent that does not own the chain, s stays reachable.
            if (parent != owner) treeMode_ = false;
            setFirstChild(parent, s->nextSibling);
        } else {
            if (prev->nextSibling != s) treeMode_ = false;
            setNext(prev, s->nextSibling);
        }
        if (parent == t_.callTreeRoot) rootRank_[s->id] = -1;
        dead_[s->id] = 1;
        return true;
    }
    int64_t steps_ = 0;

    FailKind tick() {
        if (++steps_ % kEscEvery == 0 && host_.escPressed()) return FailKind::UserAbort;
        return FailKind::None;
    }

    void collectChain(CallNode* head, std::vector<CallNode*>& out) {
        out.clear();
        ++epoch_;
        for (CallNode* n = head; n && seen_[n->id] != epoch_; n = n->nextSibling) {
            seen_[n->id] = epoch_;
            out.push_back(n);
        }
    }

    void setFirstChild(CallNode* p, CallNode* x) {
        nodeById_[p->id] = p;
        if (p->firstChild) dropReferrer(referrers_[p->firstChild->id].asFirstChild, p->id);
        p->firstChild = x;
        if (x) addReferrer(referrers_[x->id].asFirstChild, p->id);
    }
    void setNext(CallNode* q, CallNode* x) {
        nodeById_[q->id] = q;
        if (q->nextSibling) dropReferrer(referrers_[q->nextSibling->id].asSibling, q->id);
        q->nextSibling = x;
        if (x) addReferrer(referrers_[x->id].asSibling, q->id);
    }

    void graft(CallNode* s, CallNode* target) {
        setFirstChild(target, s->firstChild);
        FunctionRecord* sf = s->function;
        FunctionRecord* tf = target->function;
        if (sf == tf) return;   // one record: its callers are already shared
        // Each loop reads one record's list and adds to the other's, so no copy is needed.
        for (size_t i = 0; i < sf->callers.size(); ++i) t_.addCaller(*tf, sf->callers[i]);
        for (size_t i = 0; i < tf->callers.size(); ++i) t_.addCaller(*sf, tf->callers[i]);
    }

    // The one path from the root down to t, when there is exactly one: its ancestors (the
    // root first) and the place of each node of the path in its chain (the order of the
    // search). No path: true with reachable false. Two paths, a cycle or too long a walk:
    // false.
    bool uniquePath(CallNode* t, std::vector<CallNode*>& ancestors,
                    std::vector<int32_t>& positions, bool& reachable) {
        ancestors.clear();
        positions.clear();
        reachable = false;
        ++epoch_;
        std::vector<Step>& steps = pathSteps_;
        steps.assign(1, Step{t->id, -1, false});
        seen_[t->id] = epoch_;
        std::vector<int32_t>& open = pathOpen_;
        open.assign(1, 0);
        const int32_t rootId = t_.callTreeRoot->id;
        int32_t complete = -1;
        // A node linked in the root's chain has one way up, along that chain: its place there
        // is known, so the walk along the (long) chain is left out.
        bool viaRootChain = false;
        while (!open.empty()) {
            const int32_t i = open.back();
            open.pop_back();
            const int32_t n = steps[static_cast<size_t>(i)].node;
            if (n == rootId || rootRank_[n] >= 0) {
                if (complete >= 0) return false;
                complete = i;
                viaRootChain = n != rootId;
                continue;
            }
            const Links& links = referrers_[static_cast<size_t>(n)];
            for (int pass = 0; pass < 2; ++pass) {
                const Referrers& refs = pass == 0 ? links.asFirstChild : links.asSibling;
                const size_t count = referrerCount(refs);
                for (size_t k = 0; k < count; ++k) {
                    const int32_t r = referrerAt(refs, k);
                    if (seen_[r] == epoch_) return false;
                    seen_[r] = epoch_;
                    if (steps.size() > 1'000'000) return false;
                    steps.push_back({r, i, pass == 0});
                    open.push_back(static_cast<int32_t>(steps.size() - 1));
                }
            }
        }
        if (complete < 0) return true;
        reachable = true;
        // Walking down from the root: a parent step starts a chain, sibling steps count the
        // place in it.
        int32_t place = 0;
        if (viaRootChain) {
            ancestors.push_back(t_.callTreeRoot);
            positions.push_back(0);
            place = rootRank_[steps[static_cast<size_t>(complete)].node];
        }
        for (int32_t i = complete; i > 0; i = steps[static_cast<size_t>(i)].from) {
            if (steps[static_cast<size_t>(i)].parentStep) {
                ancestors.push_back(nodeById_[steps[static_cast<size_t>(i)].node]);
                positions.push_back(place);
                place = 0;
            } else {
                ++place;
            }
        }
        positions.push_back(place);
        return true;
    }

    FailKind processSource(CallNode* s, CallNode* parent, CallNode* prev) {
        if (!s->isDefinition) return FailKind::None;
        if (treeMode_) {
            if (processInTree(s, parent, prev)) return FailKind::None;
            treeMode_ = false;
        }
        const std::span<CallNode* const> found = sameName(s);
        if (found.empty()) return FailKind::None;
        std::vector<CallNode*> candidates;
        for (CallNode* c : found)
            if (c != s && !c->firstChild) candidates.push_back(c);
        if (candidates.empty()) return FailKind::None;

        std::vector<CallNode*> targets, ancestors;
        std::vector<int32_t> positions;
        // Targets with their places in the search order (the grafts merge callers, so their
        // order counts).
        std::vector<std::pair<std::vector<int32_t>, CallNode*>> ordered;
        bool fast = true;
        for (CallNode* c : candidates) {
            bool reachable = false;
            if (!uniquePath(c, ancestors, positions, reachable)) {
                fast = false;
                break;
            }
            if (!reachable) continue;
            // The search starts at the root's children: no node on the way down may be s,
            // and no function may repeat.
            bool ok = true;
            size_t counted = 0;
            for (; counted < ancestors.size() && ok; ++counted) {
                CallNode* a = ancestors[counted];
                if (a == t_.callTreeRoot) continue;
                if (onPath_[a->function->id]++ > 0 || a == s) ok = false;
            }
            if (ok && onPath_[c->function->id] > 0) ok = false;
            for (size_t i = 0; i < counted; ++i)
                if (ancestors[i] != t_.callTreeRoot) --onPath_[ancestors[i]->function->id];
            if (ok) ordered.emplace_back(positions, c);
        }
        if (!fast) {
            targets.clear();
            if (FailKind k = fullSearch(s, targets); k != FailKind::None) return k;
        } else {
            std::sort(ordered.begin(), ordered.end());

            for (auto& [where, target] : ordered) {
                graft(s, target);
                targets.push_back(target);
            }
        }
        if (!targets.empty()) {
            if (!prev)
                setFirstChild(parent, s->nextSibling);
            else
                setNext(prev, s->nextSibling);
            if (parent == t_.callTreeRoot) rootRank_[s->id] = -1;
        }
        return FailKind::None;
    }

    // The search for s's targets: every path from the root's children that neither enters s
    // nor a node whose function is already on the path; a childless node of s's name is a
    // target, and from then on it has s's children. The targets are grafted in the order met
    // (the grafts merge callers, so the order counts).
    FailKind fullSearch(CallNode* s, std::vector<CallNode*>& targets) {
        Walk result = Walk::OverBudget;
        if (searchLeft_ > 0) {
            int64_t budget = std::min(
                searchLeft_, limits_.oneSearchSteps + 16 * int64_t{t_.callNodeCount()});
            const int64_t given = budget;
            result = searchTargets(s, &budget);
            searchLeft_ -= given - budget;
        }
        if (result == Walk::OverBudget) result = searchTargets(s, nullptr);
        if (result == Walk::Aborted) return FailKind::UserAbort;
        for (CallNode* x : met_) {
            graft(s, x);
            targets.push_back(x);
        }
        return FailKind::None;
    }

    enum class Walk { Done, OverBudget, Aborted };
    std::vector<CallNode*> met_;        // targets of the last search, in the order met
    std::vector<int32_t> metIn_;        // by node: the search in which it was met
    // What a search without budget has entered: a node's children list (its head) under its
    // function, with the namesakes on the path. Mostly one list a function and no namesake:
    // by function, the search and the head; the others in a set.
    struct Entered {
        int32_t search = 0, head = -1;
    };
    std::vector<Entered> enteredBy_;
    struct EnteredKey {
        int32_t head, function;
        uint32_t mask;
        bool operator==(const EnteredKey&) const = default;
    };
    struct EnteredHash {
        size_t operator()(const EnteredKey& k) const {
            return std::hash<uint64_t>()(uint64_t{static_cast<uint32_t>(k.head)} << 32 |
                                         static_cast<uint32_t>(k.function)) ^
                   k.mask * 0x9E3779B97F4A7C15ULL;
        }
    };
    std::unordered_set<EnteredKey, EnteredHash> enteredWith_;

    // Whether the search without budget enters children under function f with mask anew.
    bool enterOnce(const CallNode* children, const FunctionRecord* f, uint32_t mask) {
        Entered& e = enteredBy_[static_cast<size_t>(f->id)];
        if (mask == 0 && e.search != search_) {
            e = {search_, children->id};
            return true;
        }
        if (mask == 0 && e.head == children->id) return false;
        return enteredWith_.insert({children->id, f->id, mask}).second;
    }
    std::vector<const FunctionRecord*> namesakes_;         // bit k stands for namesakes_[k]
    int32_t search_ = 0;
    struct SearchFrame {
        CallNode* next;
        const FunctionRecord* pushed;
        uint32_t mask;   // the namesakes on the path above this level
    };
    std::vector<SearchFrame> searchFrames_;

    // The functions of s's name on the path, as bits: a node is a target only while its own
    // function is not on the path, so these are all of the path a search below depends on.
    uint32_t namesakeBit(const FunctionRecord* f) const {
        for (size_t k = 0; k < namesakes_.size(); ++k)
            if (namesakes_[k] == f) return uint32_t{1} << k;
        return 0;   // past 32 namesakes: treated as none
    }

    // One search, the grafts only noted in met_. With a budget, every path while it lasts;
    // without, each list of children is entered once per function above it and set of
    // namesakes on the path. A path that repeats no function then reaches nothing the first
    // path into the same list did not reach earlier, wherever the nodes of one function share
    // their children, so the same targets come in the same order; and a search is bounded by
    // the nodes times the lists (times the namesake sets).
    Walk searchTargets(CallNode* s, int64_t* budget) {
        met_.clear();
        ++search_;
        const size_t nodes = static_cast<size_t>(t_.callNodeCount());
        if (metIn_.size() < nodes) metIn_.resize(nodes, 0);
        enteredBy_.resize(static_cast<size_t>(t_.functionRecordCount()));
        enteredWith_.clear();
        const int32_t name = s->function->nameId;
        namesakes_.clear();
        for (const CallNode* n : named(name))
            if (namesakes_.size() < 32 &&
                std::find(namesakes_.begin(), namesakes_.end(), n->function) == namesakes_.end())
                namesakes_.push_back(n->function);
        // All namesakes on the path: no target below.
        const uint32_t all = namesakes_.empty() || namesakes_.size() >= 32
                                 ? ~uint32_t{0}
                                 : (uint32_t{1} << namesakes_.size()) - 1;
        std::vector<SearchFrame>& frames = searchFrames_;
        frames.assign(1, {t_.callTreeRoot->firstChild, nullptr, 0});
        uint32_t mask = 0;
        auto unwind = [&] {
            for (const SearchFrame& f : frames)
                if (f.pushed) --onPath_[f.pushed->id];
        };
        while (!frames.empty()) {
            SearchFrame& f = frames.back();
            if (!f.next) {
                if (f.pushed) --onPath_[f.pushed->id];
                mask = f.mask;
                frames.pop_back();
                continue;
            }
            CallNode* x = f.next;
            f.next = x->nextSibling;
            if (FailKind k = tick(); k != FailKind::None) {
                unwind();
                return Walk::Aborted;
            }
            if (budget && --*budget < 0) {
                unwind();
                return Walk::OverBudget;
            }
            if (x == s || onPath_[x->function->id] > 0) continue;
            CallNode* children = metIn_[x->id] == search_ ? s->firstChild : x->firstChild;
            const bool namesake = x->function->nameId == name;
            if (!children) {
                if (namesake) {
                    met_.push_back(x);
                    metIn_[x->id] = search_;
                }
                continue;
            }
            const uint32_t below = namesake ? mask | namesakeBit(x->function) : mask;
            if (below == all) continue;
            if (!budget && !enterOnce(children, x->function, below)) continue;
            ++onPath_[x->function->id];
            frames.push_back({children, x->function, mask});
            mask = below;
        }
        return Walk::Done;
    }
};

// The callers, declared names and qualified names of the functions as numbers in flat
// arrays, gathered once after the call tree is complete (the passes change no callers). The
// passes walk callers upward from many starts; following the records themselves, which lie
// far apart, would miss the cache at every step.
class FunctionGraph {
public:
    explicit FunctionGraph(const AnalysisTables& t)
        : t_(t),
          record_(static_cast<size_t>(t.functionRecordCount()), nullptr),
          qualified_(record_.size(), -1),
          callers_(record_.size()),
          declared_(record_.size()),
          startOf_(static_cast<size_t>(t.names.size()), kUnknown) {
        // Every record that can call, be called or hold uses: the root, CallerList, the
        // defined functions and the FOREACH records.
        gather(t.root);
        for (FunctionRecord* r : t.callerList) gather(r);
        for (FunctionRecord* r : t.definedList) gather(r);
        for (FunctionRecord* r : t.foreachList) gather(r);
    }

    struct Span {
        const int32_t* from;
        const int32_t* to;
        const int32_t* begin() const { return from; }
        const int32_t* end() const { return to; }
    };
    Span callers(int32_t id) const { return span(callers_[static_cast<size_t>(id)], callerIds_); }
    FunctionRecord* record(int32_t id) const { return record_[static_cast<size_t>(id)]; }
    int32_t qualifiedId(int32_t id) const { return qualified_[static_cast<size_t>(id)]; }
    // The functions declaring an upper-cased name (by number), made at the first question.
    Span declarers(int32_t nameId) const {
        if (declarersStart_.empty()) indexDeclarers();
        const auto n = static_cast<size_t>(nameId);
        if (n + 1 >= declarersStart_.size()) return {nullptr, nullptr};
        return {declarers_.data() + declarersStart_[n], declarers_.data() + declarersStart_[n + 1]};
    }
    // The first CallerList record with the qualified name of the group's function, as a
    // number; -1 for none.
    int32_t callerListStart(const ReferenceGroup& g) const {
        const auto id = static_cast<size_t>(g.functionId);
        const int32_t q = record_[id] ? qualified_[id] : g.function->qualifiedId;
        int32_t& start = startOf_[static_cast<size_t>(q)];
        if (start == kUnknown) {
            const FunctionRecord* r = t_.callerListByQualifiedId(q);
            start = r ? r->id : -1;
        }
        return start;
    }
    int32_t size() const { return static_cast<int32_t>(record_.size()); }

private:
    static constexpr int32_t kUnknown = -2;
    struct Range {
        uint32_t offset = 0, count = 0;
    };
    const AnalysisTables& t_;
    std::vector<FunctionRecord*> record_;   // by id; null for records none of the lists hold
    std::vector<int32_t> qualified_;
    std::vector<Range> callers_, declared_;
    std::vector<int32_t> callerIds_, declaredIds_;
    mutable std::vector<int32_t> startOf_;  // by qualified name number, filled on demand
    mutable std::vector<uint32_t> declarersStart_;   // by name number, and one past the last
    mutable std::vector<int32_t> declarers_;

    void indexDeclarers() const {
        const size_t names = static_cast<size_t>(t_.names.size());
        declarersStart_.assign(names + 2, 0);
        for (size_t id = 0; id < record_.size(); ++id)
            if (record_[id])
                for (int32_t name : span(declared_[id], declaredIds_))
                    ++declarersStart_[static_cast<size_t>(name) + 1];
        for (size_t n = 1; n < declarersStart_.size(); ++n)
            declarersStart_[n] += declarersStart_[n - 1];
        declarers_.resize(declarersStart_.back());
        std::vector<uint32_t> fill(declarersStart_.begin(), declarersStart_.end() - 1);
        for (size_t id = 0; id < record_.size(); ++id)
            if (record_[id])
                for (int32_t name : span(declared_[id], declaredIds_))
                    declarers_[fill[static_cast<size_t>(name)]++] = static_cast<int32_t>(id);
    }

    static Span span(Range r, const std::vector<int32_t>& ids) {
        const int32_t* from = ids.data() + r.offset;
        return {from, from + r.count};
    }
    void gather(FunctionRecord* r) {
        const auto id = static_cast<size_t>(r->id);
        if (record_[id]) return;
        record_[id] = r;
        qualified_[id] = r->qualifiedId;
        callers_[id] = {static_cast<uint32_t>(callerIds_.size()),
                        static_cast<uint32_t>(r->callers.size())};
        for (const FunctionRecord* c : r->callers) callerIds_.push_back(c->id);
        declared_[id] = {static_cast<uint32_t>(declaredIds_.size()),
                         static_cast<uint32_t>(r->declaredIds.size())};
        declaredIds_.insert(declaredIds_.end(), r->declaredIds.begin(), r->declaredIds.end());
    }
};

// Callers upward from a start function, each function once; `visit` decides for a caller
// whether the walk ends there (found) or goes on through its callers.
class CallerWalk {
public:
    explicit CallerWalk(const FunctionGraph& graph)
        : graph_(graph), seen_(static_cast<size_t>(graph.size()), 0) {}

    enum class Next { Up, Here, Stop };
    template <class Visit>
    void run(int32_t start, Visit visit) {
        ++epoch_;
        seen_[static_cast<size_t>(start)] = epoch_;
        stack_.assign(1, start);
        while (!stack_.empty()) {
            const int32_t f = stack_.back();
            stack_.pop_back();
            for (int32_t q : graph_.callers(f)) {
                if (seen_[static_cast<size_t>(q)] == epoch_) continue;
                seen_[static_cast<size_t>(q)] = epoch_;
                switch (visit(q)) {
                case Next::Stop: stack_.clear(); return;
                case Next::Here: break;
                case Next::Up: stack_.push_back(q); break;
                }
            }
        }
    }

private:
    const FunctionGraph& graph_;
    std::vector<int32_t> seen_;
    int32_t epoch_ = 0;
    std::vector<int32_t> stack_;
};

// Whether s is reached from one of the CallerList records named upperName through callers.
bool reachesScope(const AnalysisTables& t, CallerWalk& walk, int32_t upperId,
                  const FunctionRecord* s) {
    bool found = false;
    const int32_t target = s->id;
    for (FunctionRecord* r : t.callerListByNameId(upperId)) {
        if (r == t.callerList.front()) continue;
        walk.run(r->id, [&](int32_t q) {
            if (q == target) {
                found = true;
                return CallerWalk::Next::Stop;
            }
            return CallerWalk::Next::Up;
        });
        if (found) return true;
    }
    return false;
}

// The symbol records in key order, the record a few places ahead asked for early: the
// records lie in the order they were made, so a walk in key order would wait for memory at
// every step.
class KeyOrder {
public:
    explicit KeyOrder(const AnalysisTables& t) : records_(t.symbols.inKeyOrder()) {}
    size_t size() const { return records_.size(); }
    SymbolRecord* at(size_t i) const {
        if (i + kAhead < size()) {
            // Both cache lines of the record: the walks read fields of each.
            const char* ahead = reinterpret_cast<const char*>(record(i + kAhead));
            __builtin_prefetch(ahead);
            __builtin_prefetch(ahead + sizeof(SymbolRecord) - 1);
        }
        return record(i);
    }
    // The same, and for a walk that reads the line lists of each symbol's first group: the
    // links of that chain (references, first group, its lines) are asked for one at a time,
    // kLinkStep records apart, so that each is read once the one before it has arrived.
    SymbolRecord* withFirstGroup(size_t i) const {
        if (const auto* refs = referencesAt(i + 3 * kLinkStep)) __builtin_prefetch(refs->data());
        if (const auto* refs = referencesAt(i + 2 * kLinkStep)) __builtin_prefetch(refs->front());
        if (const auto* refs = referencesAt(i + kLinkStep))
            __builtin_prefetch(refs->front()->lines);
        return at(i);
    }

private:
    // Far enough ahead for a record to arrive before the walk reaches it. Walking without
    // these look-aheads made a 10 MB run 4 to 7 per cent slower.
    static constexpr size_t kAhead = 8;
    static constexpr size_t kLinkStep = 2;
    SymbolRecord* record(size_t i) const { return records_[i]; }
    // The groups of the record at i; null past the end or for a record without groups.
    const std::vector<ReferenceGroup*>* referencesAt(size_t i) const {
        if (i >= size() || record(i)->references.empty()) return nullptr;
        return &record(i)->references;
    }
    const std::vector<SymbolRecord*>& records_;
};

// Pass A reads the groups of a global in turn; the one this far on is asked for early.
constexpr size_t kGroupsAhead = 4;

// Whether a local already has a group for a function, in any file: pairs (local, function)
// in one flat set. A local's own groups go in at its first question, the attached ones as
// they are made, so every group is visited once however often its local is asked.
class LocalGroups {
public:
    bool has(const SymbolRecord& local, int32_t functionId) {
        const auto id = static_cast<size_t>(local.id);
        if (id >= loaded_.size()) loaded_.resize(id + 1, 0);
        char& loaded = loaded_[id];
        if (!loaded) {
            loaded = 1;
            for (const ReferenceGroup* g : local.references) attached(local, g->functionId);
        }
        return pairs_.find(key(local, functionId)) != nullptr;
    }
    void attached(const SymbolRecord& local, int32_t functionId) {
        pairs_.insert(key(local, functionId), &local);
    }

private:
    std::vector<char> loaded_;   // by symbol number
    FlatIndex<const SymbolRecord, uint64_t> pairs_;
    static uint64_t key(const SymbolRecord& local, int32_t functionId) {
        return static_cast<uint64_t>(static_cast<uint32_t>(local.id)) << 32 |
               static_cast<uint32_t>(functionId);
    }
};

FailKind passAOver(AnalysisHost& host, AnalysisTables& t, const FunctionGraph& graph);
FailKind passBOver(AnalysisHost& host, AnalysisTables& t, const FunctionGraph& graph);

}  // namespace

FailKind completeCallTree(AnalysisHost& host, AnalysisTables& tables,
                          const CompletionLimits& limits) {
    Completion c(host, tables, limits);
    return c.run();
}

FailKind passA(AnalysisHost& host, AnalysisTables& t) {
    FunctionGraph graph(t);
    return passAOver(host, t, graph);
}

namespace {

// Pass A: the uses of a global name go to the locals of that name in the functions that
// call its users (dynamic scope); a local no use reached is unused, or merged into the
// global of its name.
class PassA {
public:
    PassA(AnalysisHost& host, AnalysisTables& t, const FunctionGraph& graph)
        : host_(host),
          t_(t),
          graph_(graph),
          bar_(host, t.symbolCount, 14),
          walk_(graph),
          declaring_(static_cast<size_t>(graph.size()), 0) {}

    FailKind run() {
        KeyOrder symbols(t_);
        for (size_t i = 0; i < symbols.size(); ++i) {
            SymbolRecord* const s = symbols.at(i);
            if (host_.escAsked()) return FailKind::UserAbort;
            bar_.item();
            if (!waiting_.empty() && waiting_.front()->nameId != s->nameId && !judgeWaiting())
                return FailKind::Internal;
            if (s->reservedOnly || s->definedLine != 0 || s->rawName.empty()) continue;
            if (lambdaName(*s)) continue;
            if (s->scope == t_.root) {
                if (t_.anyFunctionDeclares(s->nameId)) giveUsesToLocals(s);
            } else if (s->references.empty() && !startsWith(s->scope->name, "FOREACH#")) {
                if (s->scope->qualifiedName < t_.root->qualifiedName)
                    waiting_.push_back(s);
                else if (!unusedLocal(s))
                    return FailKind::Internal;
            }
        }
        if (!judgeWaiting()) return FailKind::Internal;
        bar_.finish();
        return FailKind::None;
    }

private:
    AnalysisHost& host_;
    AnalysisTables& t_;
    const FunctionGraph& graph_;
    BarSteps bar_;
    CallerWalk walk_;
    // The functions declaring the name at hand, marked once per symbol: the walks ask this
    // at every caller they meet.
    std::vector<int32_t> declaring_;
    int32_t mark_ = 0;
    std::vector<char> gone_;   // by position in the symbol's references
    LocalGroups localGroups_;
    // The uses of a global name are given to the callers' locals first, so a local is judged
    // after its global even where its function's name sorts before "(GLOBAL)" ("$F", "!F"):
    // such locals wait here for the end of their name.
    std::vector<SymbolRecord*> waiting_;

    bool judgeWaiting() {
        for (SymbolRecord* w : waiting_)
            if (w->references.empty() && !unusedLocal(w)) return false;
        waiting_.clear();
        return true;
    }

    // A local that no use reached is unused, or merged into the global of its name.
    bool unusedLocal(SymbolRecord* s) {
        FunctionRecord* scope = s->scope;
        if (reachesScope(t_, walk_, s->nameId, scope)) {
            SymbolRecord* global = t_.lookupSymbol(s->nameId, *t_.root);
            if (global && global->scope == t_.root) {
                global->scope = scope;
                global->declaredLine = s->declaredLine;
                s->rawName.clear();
                --t_.symbolCount;
                return true;
            }
        }
        // An error handler's argument is its message, there whether read or not.
        return s->handlerArgument ||
               t_.addWarning(scope->file, WarningKind::DeclaredNeverUsed, s->rawName,
                             s->declaredLine);
    }

    // Each group of the global s goes to the nearest callers declaring its name, as a copy;
    // a group given to some local leaves the global.
    void giveUsesToLocals(SymbolRecord* s) {
        ++mark_;
        for (int32_t f : graph_.declarers(s->nameId)) declaring_[static_cast<size_t>(f)] = mark_;
        const std::vector<ReferenceGroup*> groups = s->references;
        gone_.assign(groups.size(), 0);
        bool anyGone = false;
        for (size_t k = 0; k < groups.size(); ++k) {
            if (k + kGroupsAhead < groups.size()) __builtin_prefetch(groups[k + kGroupsAhead]);
            if (giveGroup(s, groups[k])) gone_[k] = anyGone = true;
        }
        if (anyGone) t_.removeGroups(s, gone_);
    }

    bool giveGroup(const SymbolRecord* s, const ReferenceGroup* g) {
        const int32_t start = graph_.callerListStart(*g);
        if (start < 0) return false;
        bool attached = false;
        walk_.run(start, [&](int32_t q) {
            if (declaring_[static_cast<size_t>(q)] != mark_) return CallerWalk::Next::Up;
            SymbolRecord* local = t_.lookupSymbol(s->nameId, graph_.qualifiedId(q));
            if (local && !localGroups_.has(*local, g->functionId)) {
                ReferenceGroup* copy = t_.createGroup(g->function, g->file, g->lines);
                copy->dynamic = true;
                t_.appendGroup(local, copy);
                localGroups_.attached(*local, g->functionId);
                attached = true;
            }
            return CallerWalk::Next::Here;
        });
        return attached;
    }
};

FailKind passAOver(AnalysisHost& host, AnalysisTables& t, const FunctionGraph& graph) {
    PassA pass(host, t, graph);
    return pass.run();
}

}  // namespace

FailKind passB(AnalysisHost& host, AnalysisTables& t) {
    FunctionGraph graph(t);
    return passBOver(host, t, graph);
}

namespace {

FailKind passBOver(AnalysisHost& host, AnalysisTables& t, const FunctionGraph& graph) {
    CallerWalk walk(graph);
    KeyOrder symbols(t);
    for (size_t i = 0; i < symbols.size(); ++i) {
        SymbolRecord* const s = symbols.withFirstGroup(i);
        if (host.escAsked()) return FailKind::UserAbort;
        if (s->reservedOnly || s->definedLine != 0 || s->rawName.empty()) continue;
        if (lambdaName(*s)) continue;
        const std::string& up = *s->upper;
        int searched = 0;   // 0 not yet, 1 no global to merge with
        // Nothing here changes the symbol's groups, so they are walked in place.
        for (ReferenceGroup* g : s->references) {
            if (g->callLines().empty()) continue;
            if (isExternal(t, up, ExternalUse::Call)) {
                s->definedLine = -2;
                ++t.functionCount;
                continue;
            }
            if (s->scope != t.root) {
                if (searched == 0) {
                    searched = 1;
                    if (reachesScope(t, walk, s->nameId, s->scope)) {
                        SymbolRecord* global = t.lookupSymbol(s->nameId, *t.root);
                        if (global && global->scope == t.root) {
                            s->definedIn = global->definedIn;
                            s->definedLine = global->definedLine;
                            global->rawName.clear();
                            --t.symbolCount;
                            break;
                        }
                    }
                }
            } else if (isReserved(up)) {
                continue;   // a built-in function that the program once set is still built in
            }
            s->definedLine = -1;
            ++t.functionCount;
            for (int32_t line : g->callLines())
                if (!t.addWarning(g->file, WarningKind::UndefinedFunction, s->rawName, line))
                    return FailKind::Internal;
        }
    }
    return FailKind::None;
}

}  // namespace

FailKind passC(AnalysisHost& host, AnalysisTables& t) {
    KeyOrder symbols(t);
    for (size_t i = 0; i < symbols.size(); ++i) {
        SymbolRecord* const s = symbols.at(i);
        if (host.escAsked()) return FailKind::UserAbort;
        if (s->scope != t.root || s->reservedOnly || s->definedLine != 0 ||
            s->rawName.empty() || startsWith(s->rawName, "lambda#"))
            continue;
        bool anySet = false;
        for (ReferenceGroup* g : s->references)
            if (!g->setLines().empty()) anySet = true;
        if (anySet) continue;
        if (isSelfEvaluating(*s->upper) || isExternal(t, *s->upper, ExternalUse::Read))
            continue;
        // Only reads count: a name quoted as data ('X) reads no variable.
        for (ReferenceGroup* g : s->references)
            for (int32_t line : t.readLines(*g))
                if (!t.addWarning(g->file, WarningKind::UnsetInScope, s->rawName, line))
                    return FailKind::Internal;
    }
    return FailKind::None;
}

FailKind finalAnalysis(const AnalyzerSettings&, AnalysisHost& host, AnalysisTables& t) {
    host.finalAnalysisStart(t.functionCount);
    if (FailKind k = completeCallTree(host, t); k != FailKind::None) return k;
    host.refreshCounters();
    // Passes A and B change no callers: one graph serves both.
    const FunctionGraph graph(t);
    if (FailKind k = passAOver(host, t, graph); k != FailKind::None) return k;
    host.refreshCounters();
    if (FailKind k = passBOver(host, t, graph); k != FailKind::None) return k;
    if (FailKind k = passC(host, t); k != FailKind::None) return k;
    host.refreshCounters();
    host.finalAnalysisDone();
    return FailKind::None;
}

FailKind analyzeProgram(const AnalyzerSettings& settings, AnalysisHost& host,
                        AnalysisTables& tables) {
    loadExternalSymbols(settings, tables);
    SourceAnalysis analysis(settings, host, tables);
    analysis.addFile(settings.sourceFile);
    if (FailKind k = analysis.analyzeFiles(); k != FailKind::None) return k;
    return finalAnalysis(settings, host, tables);
}

// ---- Call hierarchy lines -------------------------------------------------------------------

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

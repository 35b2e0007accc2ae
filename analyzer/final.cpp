// The final analysis: call tree completion, passes A, B and C, the call hierarchy lines, and
// the run of one program. Every walk uses an explicit stack.
#include <algorithm>
#include <span>
#include <unordered_set>

#include "analyzer/externals.h"
#include "analyzer/reserved.h"
#include "analyzer/scanner.h"

namespace analyzer {

namespace {

constexpr int kEscEvery = 1024;       // walk steps between two keyboard tests

// Whether the passes judge a symbol: not only reserved, no function, not merged away.
bool judged(const SymbolRecord& s) {
    return !s.reservedOnly && s.definition == Definition::None && !s.mergedAway;
}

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
//
// The walk over the sources goes down the tree from the root's children. A definition node s
// whose name has childless nodes elsewhere ("targets") gives each target its children (the
// subtree is shared) and is unlinked from the parent through which the walk reached it.
//
// Which childless namesakes are targets, and in what order, is what a search from the root's
// children finds: it follows every path that neither enters s nor a node whose function is
// already on the path, and meets the targets in its order (the grafts merge callers, so the
// order counts). Most nodes have one way up; then the search's answer is read off that way
// (an index of every node's referrers, and of the way from a node to its chain's parent)
// without walking the tree; while the nodes still form a tree, a lone target needs not even
// that. Only a candidate with several ways up, as shared subtrees make them, needs the search
// itself.

class Completion {
public:
    Completion(AnalysisHost& host, AnalysisTables& t, const CompletionLimits& limits)
        : host_(host), t_(t), bar_(host, t.symbolCount, 12), limits_(limits) {
        const size_t nodes = static_cast<size_t>(t.callNodeCount());
        outerEntered_.assign(nodes, 0);
        onOuterPath_.assign(nodes, 0);
        seen_.assign(nodes, 0);
        metIn_.assign(nodes, 0);
        onPath_.assign(static_cast<size_t>(t.functionRecordCount()), 0);
        searchLeft_ = limits.searchSteps;
        indexReachable();
        rankRootChain();
        indexChains();
        indexCyclicNames();
        tree_ = shared_ == 0;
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
            const Item it = stack.back();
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
            if (onOuterPath_[n->id] || !enterOuter(n)) continue;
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
    int64_t ticks_ = 0;
    int64_t outerSteps_ = 0;
    int64_t searchLeft_ = 0;   // steps left for searches that follow every path
    std::vector<char> outerEntered_, onOuterPath_;
    std::vector<int32_t> seen_;   // by node: the epoch in which a walk last met it
    int32_t epoch_ = 0;
    std::vector<int32_t> onPath_;   // by function: how often it is on the path at hand

    // By node: the nodes pointing at it as their first child or next sibling, by number.
    struct Links {
        std::vector<int32_t> asFirstChild, asSibling;
    };
    std::vector<Links> referrers_;
    std::vector<CallNode*> nodeById_;   // the nodes the lists name
    // Reachable nodes by the number of their function's name (those of name k are
    // byName_[nameStart_[k]] up to byName_[nameStart_[k + 1]]).
    std::vector<CallNode*> byName_;
    std::vector<int32_t> nameStart_;
    // Place of a node in the root's chain while it is linked there; -1 for any other node.
    // Sources only ever leave that chain, so the order of these numbers stays its order.
    std::vector<int32_t> rootRank_;
    int32_t shared_ = 0;   // nodes with two referrers or more
    bool tree_ = false;    // see targetInTree
    std::vector<char> cyclicName_;   // by name: a cycle of the tree reaches it

    FailKind tick() {
        if (++ticks_ % kEscEvery == 0 && host_.escPressed()) return FailKind::UserAbort;
        return FailKind::None;
    }

    // Every path is followed while the budget lasts; past it, a node already entered is not
    // entered again (only a definition reached anew through a shared subtree could still
    // find a target there).
    bool enterOuter(const CallNode* n) {
        if (++outerSteps_ > limits_.outerSteps && outerEntered_[n->id]) return false;
        outerEntered_[n->id] = 1;
        return true;
    }

    // Referrers of every node reachable from the root, and those nodes by name in the order
    // they are reached (counted first, then laid out in one array).
    void indexReachable() {
        const size_t nodes = static_cast<size_t>(t_.callNodeCount());
        referrers_.resize(nodes);
        nodeById_.assign(nodes, nullptr);
        nameStart_.assign(static_cast<size_t>(t_.names.size()) + 1, 0);
        std::vector<CallNode*> reached;
        std::vector<CallNode*> stack{t_.callTreeRoot};
        std::vector<char> indexed(nodes, 0);
        indexed[t_.callTreeRoot->id] = 1;
        auto follow = [&](CallNode* x, std::vector<int32_t> Links::*as, int32_t from) {
            if (!x) return;
            refer(x, as, from, true);
            if (!indexed[x->id]) indexed[x->id] = 1, stack.push_back(x);
        };
        while (!stack.empty()) {
            CallNode* n = stack.back();
            stack.pop_back();
            nodeById_[n->id] = n;
            reached.push_back(n);
            ++nameStart_[static_cast<size_t>(n->function->nameId) + 1];
            follow(n->firstChild, &Links::asFirstChild, n->id);
            follow(n->nextSibling, &Links::asSibling, n->id);
        }
        for (size_t name = 1; name < nameStart_.size(); ++name)
            nameStart_[name] += nameStart_[name - 1];
        byName_.resize(reached.size());
        std::vector<int32_t> fill(nameStart_.begin(), nameStart_.end() - 1);
        for (CallNode* n : reached)
            byName_[static_cast<size_t>(fill[static_cast<size_t>(n->function->nameId)]++)] = n;
    }

    void rankRootChain() {
        rootRank_.assign(static_cast<size_t>(t_.callNodeCount()), -1);
        int32_t rank = 0;
        for (CallNode* n = t_.callTreeRoot->firstChild; n && rootRank_[n->id] < 0;
             n = n->nextSibling)
            rootRank_[n->id] = rank++;
    }

    // Names on or below a cycle of "parent name, its child's name" (siblings in between, as
    // nodes): only there can a function be twice on a way down. Unlinks and grafts only
    // shorten ways, so the set found at the start stays true. Kahn's peel over the nodes and
    // names: what still has an edge coming in at the end lies on or below a cycle.
    void indexCyclicNames() {
        const size_t nodes = static_cast<size_t>(t_.callNodeCount());
        std::vector<int32_t> in(nodes + static_cast<size_t>(t_.names.size()), 0);
        auto edges = [&](size_t v, auto&& visit) {
            if (v >= nodes) {
                for (const CallNode* n : named(static_cast<int32_t>(v - nodes)))
                    if (n != t_.callTreeRoot && n->firstChild) visit(n->firstChild->id);
            } else if (const CallNode* n = nodeById_[v]; n && n != t_.callTreeRoot) {
                if (n->nextSibling) visit(n->nextSibling->id);
                visit(nodes + static_cast<size_t>(n->function->nameId));
            }
        };
        for (size_t v = 0; v < in.size(); ++v) edges(v, [&](size_t w) { ++in[w]; });
        std::vector<size_t> peel;
        for (size_t v = 0; v < in.size(); ++v)
            if (in[v] == 0) peel.push_back(v);
        while (!peel.empty()) {
            const size_t v = peel.back();
            peel.pop_back();
            edges(v, [&](size_t w) {
                if (--in[w] == 0) peel.push_back(w);
            });
        }
        cyclicName_.clear();
        for (size_t v = nodes; v < in.size(); ++v) cyclicName_.push_back(in[v] > 0);
    }

    // Chains of siblings, numbered once: links only ever leave a chain's nodes for later
    // nodes of the same chain, so the numbers stay true. A chain's version counts the changes
    // of its links and of its heads' parents; it dates what is known of the way up.
    std::vector<int32_t> chainOf_;   // by node; all -1 when siblings were shared at the start
    std::vector<int32_t> chainVersion_;
    // By node: the parent its chain hangs from and its place below that parent's first child,
    // valid while the chain's version is `version`.
    struct ChainExit {
        int32_t version = -1, parent = -1, place = 0;
    };
    std::vector<ChainExit> exit_;
    std::vector<int32_t> run_;
    int32_t rootChain_ = -1;

    void indexChains() {
        const size_t nodes = static_cast<size_t>(t_.callNodeCount());
        chainOf_.assign(nodes, -1);
        exit_.assign(nodes, ChainExit{});
        int32_t chains = 0;
        size_t numbered = 0, reachable = 0;
        bool clean = true;
        for (CallNode* head : nodeById_) {
            if (!head) continue;
            ++reachable;
            if (!referrers_[head->id].asSibling.empty()) continue;
            for (CallNode* n = head; n && clean; n = n->nextSibling) {
                clean = chainOf_[n->id] < 0;
                chainOf_[n->id] = chains;
                ++numbered;
            }
            ++chains;
        }
        if (!clean || numbered != reachable) {   // shared siblings, or a cycle of them
            chainOf_.assign(nodes, -1);
            return;
        }
        chainVersion_.assign(static_cast<size_t>(chains), 0);
        if (const CallNode* first = t_.callTreeRoot->firstChild) rootChain_ = chainOf_[first->id];
    }

    void changed(const CallNode* n) {
        if (n && chainOf_[n->id] >= 0) ++chainVersion_[static_cast<size_t>(chainOf_[n->id])];
    }

    // The parent reached from n along its chain when every node on the way has one referrer
    // (n's earlier siblings, then the one node whose first child the chain's head is), and
    // n's place below it. Remembered for the chain's nodes, so a long chain is walked once
    // while it stays unchanged; false where the way branches (the caller then steps).
    bool chainExit(int32_t n, int32_t& parent, int32_t& place) {
        const int32_t chain = chainOf_[static_cast<size_t>(n)];
        if (chain < 0 || chain == rootChain_) return false;   // that chain has its ranks
        const int32_t version = chainVersion_[static_cast<size_t>(chain)];
        run_.clear();
        for (int32_t x = n;;) {
            const ChainExit& known = exit_[static_cast<size_t>(x)];
            if (known.version == version) {
                parent = known.parent;
                place = known.place;
                break;
            }
            const Links& links = referrers_[static_cast<size_t>(x)];
            if (links.asSibling.size() + links.asFirstChild.size() != 1 ||
                run_.size() >= chainOf_.size())
                return false;
            run_.push_back(x);
            if (!links.asFirstChild.empty()) {
                parent = links.asFirstChild.front();
                place = -1;   // the head's place is 0, one below this
                break;
            }
            x = links.asSibling.front();
        }
        // The nodes walked, from the top down, one place further each.
        for (size_t k = run_.size(); k-- > 0;)
            exit_[static_cast<size_t>(run_[k])] = {version, parent, ++place};
        return true;
    }

    std::span<CallNode* const> named(int32_t nameId) const {
        const auto k = static_cast<size_t>(nameId);
        return {byName_.data() + nameStart_[k],
                static_cast<size_t>(nameStart_[k + 1] - nameStart_[k])};
    }

    size_t referrerCount(const CallNode* x) const {
        const Links& links = referrers_[x->id];
        return links.asFirstChild.size() + links.asSibling.size();
    }
    // Adds or drops `from` as a referrer of x, counting the nodes with several.
    void refer(const CallNode* x, std::vector<int32_t> Links::*as, int32_t from, bool add) {
        const bool wasShared = referrerCount(x) > 1;
        std::vector<int32_t>& list = referrers_[x->id].*as;
        if (add)
            list.push_back(from);
        else if (auto it = std::find(list.begin(), list.end(), from); it != list.end())
            list.erase(it);
        shared_ += int32_t{referrerCount(x) > 1} - int32_t{wasShared};
    }

    void setFirstChild(CallNode* p, CallNode* x) {
        nodeById_[p->id] = p;
        changed(p->firstChild);
        changed(x);
        if (p->firstChild) refer(p->firstChild, &Links::asFirstChild, p->id, false);
        p->firstChild = x;
        if (x) refer(x, &Links::asFirstChild, p->id, true);
    }
    void setNext(CallNode* q, CallNode* x) {
        nodeById_[q->id] = q;
        changed(q);
        if (q->nextSibling) refer(q->nextSibling, &Links::asSibling, q->id, false);
        q->nextSibling = x;
        if (x) refer(x, &Links::asSibling, q->id, true);
    }

    void collectChain(CallNode* head, std::vector<CallNode*>& out) {
        out.clear();
        ++epoch_;
        for (CallNode* n = head; n && seen_[n->id] != epoch_; n = n->nextSibling) {
            seen_[n->id] = epoch_;
            out.push_back(n);
        }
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

    // One source: its targets get its children, and it leaves the parent it was reached by.
    FailKind processSource(CallNode* s, CallNode* parent, CallNode* prev) {
        if (!s->isDefinition) return FailKind::None;
        candidates_.clear();
        for (CallNode* c : named(s->function->nameId))
            if (c != s && !c->firstChild) candidates_.push_back(c);
        if (candidates_.empty()) return FailKind::None;
        targets_.clear();
        if (!targetsByWayUp(s)) {
            if (FailKind k = targetsBySearch(s); k != FailKind::None) return k;
        }
        if (targets_.empty()) return FailKind::None;
        for (CallNode* target : targets_) graft(s, target);
        if (prev ? prev->nextSibling != s : parent->firstChild != s) tree_ = false;
        if (!prev)
            setFirstChild(parent, s->nextSibling);
        else
            setNext(prev, s->nextSibling);
        if (parent == t_.callTreeRoot) rootRank_[s->id] = -1;
        if (referrerCount(s) == 0) forget(s);
        return FailKind::None;
    }

    // An unlinked source nothing points at is out of the tree for good (links are only ever
    // copied from nodes in it): its own links no longer count as ways up.
    void forget(const CallNode* s) {
        if (CallNode* x = s->firstChild) {
            changed(x);
            refer(x, &Links::asFirstChild, s->id, false);
        }
        if (CallNode* x = s->nextSibling) {
            changed(x);
            refer(x, &Links::asSibling, s->id, false);
        }
    }

    // ---- The answer read off the ways up

    // A node's way up to the root: its ancestors (the root first) and the place of each node
    // of the path in its chain, which orders the targets as the search meets them.
    struct WayUp {
        std::vector<CallNode*> ancestors;
        std::vector<int32_t> places;
    };
    enum class Ways { None, One, Several };
    struct Step {
        int32_t node;
        int32_t from;         // index of the step this one came from
        bool parentStep;      // node is a parent of the step it came from
        int32_t skipped = 0;  // for a parent: the place of that step's node in its chain
    };
    std::vector<Step> steps_;
    std::vector<int32_t> open_;
    std::vector<CallNode*> candidates_, targets_;
    WayUp way_;
    std::vector<std::pair<std::vector<int32_t>, CallNode*>> byPlace_;

    // The targets in search order when every candidate has at most one way up; false (and
    // nothing changed) when one has several, or a cycle.
    bool targetsByWayUp(const CallNode* s) {
        if (targetInTree(s)) return true;
        byPlace_.clear();
        for (CallNode* c : candidates_) {
            const Ways ways = wayUp(c);
            if (ways == Ways::Several) return false;
            if (ways == Ways::One && pathAdmits(way_.ancestors, c, s))
                byPlace_.emplace_back(way_.places, c);
        }
        std::sort(byPlace_.begin(), byPlace_.end());
        for (auto& [places, target] : byPlace_) targets_.push_back(target);
        return true;
    }

    // While no node has two referrers (and none was unlinked where it no longer was), the
    // nodes form one tree: a candidate something points at has one way up, and one whose name
    // no cycle reaches has no function twice, nor s, nor its own function, above it. A lone
    // such target needs neither walk nor order. False (nothing changed) otherwise.
    bool targetInTree(const CallNode* s) {
        tree_ = tree_ && shared_ == 0;
        if (!tree_ || cyclicName_[static_cast<size_t>(s->function->nameId)]) return false;
        for (CallNode* c : candidates_)
            if (referrerCount(c) > 0) targets_.push_back(c);
        if (targets_.size() <= 1) return true;
        targets_.clear();
        return false;
    }

    // Whether the search, with the functions above in onPath_, leaves x out: it never enters
    // s, nor a node whose function is already on the path.
    bool leftOut(const CallNode* x, const CallNode* s) const {
        return x == s || onPath_[x->function->id] > 0;
    }

    // Whether the search reaches c along this path (the root first).
    bool pathAdmits(const std::vector<CallNode*>& ancestors, const CallNode* c,
                    const CallNode* s) {
        bool ok = true;
        size_t counted = 0;
        for (; counted < ancestors.size() && ok; ++counted) {
            const CallNode* a = ancestors[counted];
            if (a == t_.callTreeRoot) continue;
            ok = !leftOut(a, s);
            ++onPath_[a->function->id];
        }
        ok = ok && !leftOut(c, s);
        for (size_t i = 0; i < counted; ++i)
            if (ancestors[i] != t_.callTreeRoot) --onPath_[ancestors[i]->function->id];
        return ok;
    }

    // Walks the referrers up from t to the root into way_; two ways, a cycle or too long a
    // walk give Several.
    Ways wayUp(CallNode* t) {
        ++epoch_;
        steps_.assign(1, Step{t->id, -1, false, 0});
        seen_[t->id] = epoch_;
        open_.assign(1, 0);
        int32_t complete = -1;
        while (!open_.empty()) {
            const int32_t i = open_.back();
            open_.pop_back();
            const int32_t n = steps_[static_cast<size_t>(i)].node;
            // A node linked in the root's chain has one way up, along that chain: its place
            // there is known, so the walk along the (long) chain is left out.
            if (n == t_.callTreeRoot->id || rootRank_[n] >= 0) {
                if (complete >= 0) return Ways::Several;
                complete = i;
                continue;
            }
            if (int32_t parent = -1, place = 0; chainExit(n, parent, place)) {
                if (seen_[parent] == epoch_) return Ways::Several;
                seen_[parent] = epoch_;
                steps_.push_back({parent, i, true, place});
                open_.push_back(static_cast<int32_t>(steps_.size() - 1));
            } else if (!stepUp(i, n, true) || !stepUp(i, n, false)) {
                return Ways::Several;
            }
        }
        if (complete < 0) return Ways::None;
        readWayDown(complete);
        return Ways::One;
    }

    // The referrers of node n (reached by step i) as new steps; false for a node met twice.
    bool stepUp(int32_t i, int32_t n, bool asParent) {
        const Links& links = referrers_[static_cast<size_t>(n)];
        for (const int32_t r : asParent ? links.asFirstChild : links.asSibling) {
            if (seen_[r] == epoch_ || steps_.size() > 1'000'000) return false;
            seen_[r] = epoch_;
            steps_.push_back({r, i, asParent, 0});
            open_.push_back(static_cast<int32_t>(steps_.size() - 1));
        }
        return true;
    }

    // From the step that reached the root (or its chain) back to the node: a parent step
    // starts a chain, sibling steps count the place in it.
    void readWayDown(int32_t complete) {
        way_.ancestors.clear();
        way_.places.clear();
        int32_t place = 0;
        const int32_t top = steps_[static_cast<size_t>(complete)].node;
        if (top != t_.callTreeRoot->id) {
            way_.ancestors.push_back(t_.callTreeRoot);
            way_.places.push_back(0);
            place = rootRank_[top];
        }
        for (int32_t i = complete; i > 0; i = steps_[static_cast<size_t>(i)].from) {
            const Step& step = steps_[static_cast<size_t>(i)];
            if (step.parentStep) {
                way_.ancestors.push_back(nodeById_[step.node]);
                way_.places.push_back(place);
                place = step.skipped;
            } else {
                ++place;
            }
        }
        way_.places.push_back(place);
    }

    // ---- The search itself

    // Every path while the shared budget lasts (the rules as they read); past it, the search
    // that enters each list of children once per function and set of namesakes.
    FailKind targetsBySearch(CallNode* s) {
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
        targets_ = met_;
        return FailKind::None;
    }

    enum class Walk { Done, OverBudget, Aborted };
    std::vector<CallNode*> met_;        // targets of the last search, in the order met
    std::vector<int32_t> metIn_;        // by node: the search in which it was met
    // What a search without budget has entered: a node's children list (its head) under its
    // function, with the namesakes on the path.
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

    // The distinct functions of a name (up to 32), and the mask of them all: with all of
    // them on the path, no target lies below.
    uint32_t collectNamesakes(int32_t name) {
        namesakes_.clear();
        for (const CallNode* n : named(name))
            if (namesakes_.size() < 32 &&
                std::find(namesakes_.begin(), namesakes_.end(), n->function) == namesakes_.end())
                namesakes_.push_back(n->function);
        return namesakes_.empty() || namesakes_.size() >= 32
                   ? ~uint32_t{0}
                   : (uint32_t{1} << namesakes_.size()) - 1;
    }

    void unwindSearch() {
        for (const SearchFrame& f : searchFrames_)
            if (f.pushed) --onPath_[f.pushed->id];
    }

    // One search, the targets only noted in met_ (a target met again has s's children). With
    // a budget, every path while it lasts; without, each list of children is entered once
    // per function above it and set of namesakes on the path. A path that repeats no
    // function then reaches nothing the first path into the same list did not reach earlier,
    // wherever the nodes of one function share their children, so the same targets come in
    // the same order; and a search is bounded by the nodes times the lists (times the
    // namesake sets).
    Walk searchTargets(CallNode* s, int64_t* budget) {
        met_.clear();
        ++search_;
        enteredWith_.clear();
        const int32_t name = s->function->nameId;
        const uint32_t all = collectNamesakes(name);
        std::vector<SearchFrame>& frames = searchFrames_;
        frames.assign(1, {t_.callTreeRoot->firstChild, nullptr, 0});
        uint32_t mask = 0;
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
            const bool aborted = tick() != FailKind::None;
            if (aborted || (budget && --*budget < 0)) {
                unwindSearch();
                return aborted ? Walk::Aborted : Walk::OverBudget;
            }
            if (leftOut(x, s)) continue;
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
            if (!budget && !enteredWith_.insert({children->id, x->function->id, below}).second)
                continue;   // entered before under this function and these namesakes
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
          callers_(record_.size()) {
        // Every record that can call, be called or hold uses: the root, CallerList, the
        // defined functions and the FOREACH records.
        gather(t.root);
        for (FunctionRecord* r : t.callerList) gather(r);
        for (FunctionRecord* r : t.definedList) gather(r);
        for (FunctionRecord* r : t.foreachList) gather(r);
        indexDeclarers();
    }

    using Span = std::span<const int32_t>;
    Span callers(int32_t id) const {
        const Range r = callers_[static_cast<size_t>(id)];
        return Span(callerIds_).subspan(r.offset, r.count);
    }
    int32_t qualifiedId(int32_t id) const { return qualified_[static_cast<size_t>(id)]; }
    // The functions declaring an upper-cased name (by number).
    Span declarers(int32_t nameId) const {
        const auto n = static_cast<size_t>(nameId);
        if (n + 1 >= declarersStart_.size()) return {};
        return Span(declarers_).subspan(declarersStart_[n],
                                        declarersStart_[n + 1] - declarersStart_[n]);
    }
    // The first CallerList record with the qualified name of the group's function, as a
    // number; -1 for none.
    int32_t callerListStart(const ReferenceGroup& g) const {
        const auto id = static_cast<size_t>(g.functionId);
        const int32_t q = record_[id] ? qualified_[id] : g.function->qualifiedId;
        const FunctionRecord* r = t_.callerListByQualifiedId(q);
        return r ? r->id : -1;
    }
    int32_t size() const { return static_cast<int32_t>(record_.size()); }

private:
    struct Range {
        uint32_t offset = 0, count = 0;
    };
    const AnalysisTables& t_;
    std::vector<FunctionRecord*> record_;   // by id; null for records none of the lists hold
    std::vector<int32_t> qualified_;
    std::vector<Range> callers_;
    std::vector<int32_t> callerIds_;
    std::vector<uint32_t> declarersStart_;   // by name number, and one past the last
    std::vector<int32_t> declarers_;

    // Counted by name first, then laid out in one array.
    void indexDeclarers() {
        declarersStart_.assign(static_cast<size_t>(t_.names.size()) + 2, 0);
        for (const FunctionRecord* r : record_)
            if (r)
                for (int32_t name : r->declaredIds)
                    ++declarersStart_[static_cast<size_t>(name) + 1];
        for (size_t n = 1; n < declarersStart_.size(); ++n)
            declarersStart_[n] += declarersStart_[n - 1];
        declarers_.resize(declarersStart_.back());
        std::vector<uint32_t> fill(declarersStart_.begin(), declarersStart_.end() - 1);
        for (const FunctionRecord* r : record_)
            if (r)
                for (int32_t name : r->declaredIds)
                    declarers_[fill[static_cast<size_t>(name)]++] = r->id;
    }

    void gather(FunctionRecord* r) {
        const auto id = static_cast<size_t>(r->id);
        if (record_[id]) return;
        record_[id] = r;
        qualified_[id] = r->qualifiedId;
        callers_[id] = {static_cast<uint32_t>(callerIds_.size()),
                        static_cast<uint32_t>(r->callers.size())};
        for (const FunctionRecord* c : r->callers) callerIds_.push_back(c->id);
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

// The global a local gives way to: the local's function is reached through callers from a
// CallerList record of its name, and the global of that name still stands at the top level.
SymbolRecord* globalToMerge(const AnalysisTables& t, CallerWalk& walk, const SymbolRecord& local) {
    if (!reachesScope(t, walk, local.nameId, local.scope)) return nullptr;
    SymbolRecord* global = t.lookupSymbol(local.nameId, *t.root);
    return global && global->scope == t.root ? global : nullptr;
}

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
          declaring_(static_cast<size_t>(graph.size()), 0),
          chainEnd_(declaring_.size()) {}

    FailKind run() {
        for (SymbolRecord* const s : t_.symbols.inKeyOrder()) {
            if (host_.escAsked()) return FailKind::UserAbort;
            bar_.item();
            if (!waiting_.empty() && waiting_.front()->nameId != s->nameId && !judgeWaiting())
                return FailKind::Internal;
            if (!judged(*s)) continue;
            if (s->scope == t_.root) {
                if (t_.anyFunctionDeclares(s->nameId)) giveUsesToLocals(s);
            } else if (s->references.empty() && s->scope->kind != FunctionKind::Foreach) {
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
    // By function, for the name at hand (while marked with mark_): where single callers lead
    // from it, up to the first function that declares the name or has no such caller or
    // several; -1 where they go round. A deep chain of callers is then followed once a name,
    // not once a use.
    struct ChainEnd {
        int32_t mark = 0, end = -1;
    };
    std::vector<ChainEnd> chainEnd_;
    std::vector<int32_t> chainRun_;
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
        if (SymbolRecord* global = globalToMerge(t_, walk_, *s)) {
            global->scope = scope;
            global->declaredLine = s->declaredLine;
            s->mergedAway = true;
            --t_.symbolCount;
            return true;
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
            if (giveGroup(s, groups[k])) gone_[k] = anyGone = true;
        }
        if (anyGone) t_.removeGroups(s, gone_);
    }

    bool giveGroup(const SymbolRecord* s, const ReferenceGroup* g) {
        const int32_t start = graph_.callerListStart(*g);
        if (start < 0) return false;
        bool attached = false;
        walk_.run(start, [&](int32_t q) {
            if (!declares(q)) {
                // The walk up from q meets no other function before the chain's end.
                q = chainEnd(q);
                if (q < 0 || !declares(q)) return CallerWalk::Next::Up;
                if (q == start) return CallerWalk::Next::Here;   // never its own caller
            }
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

    bool declares(int32_t f) const { return declaring_[static_cast<size_t>(f)] == mark_; }

    int32_t chainEnd(int32_t f) {
        chainRun_.clear();
        int32_t end = f;
        for (int32_t x = f, next = -1;; x = next) {
            ChainEnd& known = chainEnd_[static_cast<size_t>(x)];
            if (known.mark == mark_) {
                end = known.end;
                break;
            }
            // Callers that neither declare the name nor have callers (the root) lead nowhere.
            int32_t ways = 0;
            for (int32_t c : graph_.callers(x))
                if (declares(c) || !graph_.callers(c).empty()) next = c, ++ways;
            if (declares(x) || ways != 1) {
                end = x;
                break;
            }
            known = {mark_, -1};   // met again on this way: a round
            chainRun_.push_back(x);
        }
        for (int32_t x : chainRun_) chainEnd_[static_cast<size_t>(x)] = {mark_, end};
        return end;
    }
};

// Pass B: a called name nothing defines is external, a namesake global's function reached
// through the callers, or undefined.
FailKind passB(AnalysisHost& host, AnalysisTables& t, const FunctionGraph& graph) {
    CallerWalk walk(graph);
    for (SymbolRecord* const s : t.symbols.inKeyOrder()) {
        if (host.escAsked()) return FailKind::UserAbort;
        if (!judged(*s)) continue;
        const std::string& up = *s->upper;
        bool searched = false;   // for a global to merge with
        // Nothing here changes the symbol's groups, so they are walked in place.
        for (ReferenceGroup* g : s->references) {
            if (g->callLines().empty()) continue;
            if (isExternal(t, up, ExternalUse::Call)) {
                s->definition = Definition::External;
                ++t.functionCount;
                continue;
            }
            if (s->scope != t.root) {
                if (!searched) {
                    searched = true;
                    if (SymbolRecord* global = globalToMerge(t, walk, *s)) {
                        s->definedIn = global->definedIn;
                        s->definition = global->definition;
                        s->definedLine = global->definedLine;
                        global->mergedAway = true;
                        --t.symbolCount;
                        break;
                    }
                }
            } else if (isReserved(up)) {
                continue;   // a built-in function that the program once set is still built in
            }
            s->definition = Definition::Undefined;
            ++t.functionCount;
            for (int32_t line : g->callLines())
                if (!t.addWarning(g->file, WarningKind::UndefinedFunction, s->rawName, line))
                    return FailKind::Internal;
        }
    }
    return FailKind::None;
}

// Pass C: a global read but set nowhere, neither constant nor external, is unset in scope.
FailKind passC(AnalysisHost& host, AnalysisTables& t) {
    for (SymbolRecord* const s : t.symbols.inKeyOrder()) {
        if (host.escAsked()) return FailKind::UserAbort;
        if (s->scope != t.root || !judged(*s)) continue;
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

}  // namespace

FailKind finalAnalysis(AnalysisHost& host, AnalysisTables& t, const CompletionLimits& limits) {
    host.finalAnalysisStart(t.functionCount);
    if (FailKind k = Completion(host, t, limits).run(); k != FailKind::None) return k;
    host.refreshCounters();
    // Passes A and B change no callers: one graph serves both.
    const FunctionGraph graph(t);
    if (FailKind k = PassA(host, t, graph).run(); k != FailKind::None) return k;
    host.refreshCounters();
    if (FailKind k = passB(host, t, graph); k != FailKind::None) return k;
    if (FailKind k = passC(host, t); k != FailKind::None) return k;
    host.refreshCounters();
    host.finalAnalysisDone();
    return FailKind::None;
}

}  // namespace analyzer

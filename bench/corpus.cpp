/*
 * Generates a synthetic program of several files from Params, with every choice drawn from one
 * seeded splitmix64 generator, so equal parameters give equal bytes. generate builds a Generator,
 * whose run writes the main file header, then emits the functions in index order across the files,
 * giving each a byte budget from what is left of the requested size, and finally appends the
 * starting call. totalSize, writeFiles and parseOption serve the command line tools: summing,
 * writing to a folder, and reading --name=value options into Params.
 */
#include "bench/corpus.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace corpus {

namespace {

// splitmix64: small, fast, and the same everywhere.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (n > 0).
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // Never true for p <= 0, always true for p >= 100.
    bool percent(int p) { return below(100) < p; }

private:
    uint64_t state_;
};

// Names many programs use for their locals: a function that uses one without declaring it
// reaches the caller's local by dynamic scope.
const char* const kShared[] = {"pt", "ent", "ss", "i", "n", "lst", "val", "ang", "dist", "lay"};
constexpr int kSharedCount = sizeof kShared / sizeof kShared[0];
// Globals *g0* to *g15*, each set to a random number at the top of the main file.
constexpr int kGlobals = 16;

const char* const kBinary[] = {"+", "-", "*", "max", "min", "/"};
const char* const kWords[] = {"door", "frame", "width", "height", "select", "point",
                              "layer", "block", "insert", "value", "corner", "angle"};

// Zero-pads to width: number(7, 2) gives "07"; longer numbers are not cut.
std::string number(int n, int width) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

class Generator {
public:
    // With the default 1 MiB size and no function count: 1,048,576 / 1,500 = 699 functions, 69
    // helpers and 630 tree functions. One function gives no helpers; a negative include count
    // leaves one file. p_ keeps a reference to params, so the Generator must not outlive them.
    explicit Generator(const Params& p) : p_(p), rnd_(p.seed) {
        functions_ = p.functions > 0 ? p.functions
                                     : static_cast<int>(std::max<int64_t>(1, p.size / 1500));
        helpers_ = functions_ >= 2 ? std::max(1, functions_ / 10) : 0;
        treeCount_ = functions_ - helpers_;
        branching_ = std::max(1, p.calls);
        files_ = std::max(0, p.includes) + 1;
    }

    std::vector<SourceFile> run() {
        std::vector<SourceFile> out(static_cast<size_t>(files_));
        out[0].name = "MAIN.LSP";
        for (int f = 1; f < files_; ++f) out[f].name = "INC" + number(f, 2) + ".LSP";
        std::string& main = out[0].bytes;
        line(main, ";;; Generated program, seed " + std::to_string(p_.seed));
        // Names the first five characters of each include, "INC01" for "INC01.LSP".
        for (int f = 1; f < files_; ++f) line(main, ";MIRN(" + out[f].name.substr(0, 5) + ")");
        for (int g = 0; g < kGlobals; ++g)
            line(main, "(setq " + global(g) + " " + std::to_string(rnd_.below(1000)) + ")");
        line(main, "(setq dcl_id (load_dialog \"gen.dcl\"))");
        // Counts the header and the tail before any function, so the budgets leave room for both.
        written_ = 0;
        for (const auto& f : out) written_ += static_cast<int64_t>(f.bytes.size());
        const std::string tail = "(" + functionName(0) + " 1 2)\r\n(princ)\r\n";
        written_ += static_cast<int64_t>(tail.size());
        for (int k = 0; k < functions_; ++k) {
            // Spreads functions over files in index order: with 5 files and 10 functions, fn0 and
            // fn1 go to the main file, fn2 and fn3 to INC01, and so on. The 64-bit product cannot
            // overflow.
            const int file = static_cast<int>(static_cast<int64_t>(k) * files_ / functions_);
            const int64_t before = static_cast<int64_t>(out[file].bytes.size());
            const int64_t left = std::max<int64_t>(0, p_.size - written_);
            // What is left is shared evenly among the remaining functions, and written_ then takes
            // the real growth, so one function's overshoot shrinks the later budgets. With
            // 1,000,000 bytes, 800 written and 699 functions, the first budget is 999,200 / 699 =
            // 1,429.
            const int64_t budget = left / (functions_ - k);
            function(out[file].bytes, k, budget);
            written_ += static_cast<int64_t>(out[file].bytes.size()) - before;
        }
        main += tail;
        return out;
    }

private:
    const Params& p_;
    Random rnd_;
    int functions_, helpers_, treeCount_, branching_, files_;
    int64_t written_ = 0;

    static void line(std::string& s, const std::string& text) {
        s += text;
        s += "\r\n";
    }
    // "fn" with five digits: functionName(42) is "fn00042".
    std::string functionName(int k) const { return "fn" + number(k, 5); }
    static std::string global(int g) { return "*g" + std::to_string(g) + "*"; }
    // Unique per function: local 2 of function 7 is "l2_7".
    std::string local(int k, int j) const { return "l" + std::to_string(j) + "_" + std::to_string(k); }

    // The user functions k calls: its children in the tree, then helpers.
    std::vector<int> callees(int k) {
        std::vector<int> list;
        if (k < treeCount_) {
            for (int c = 1; c <= branching_; ++c) {
                const int64_t child = static_cast<int64_t>(k) * branching_ + c;
                if (child < treeCount_) list.push_back(static_cast<int>(child));
            }
        }
        while (static_cast<int>(list.size()) < p_.calls && helpers_ > 0 && k < treeCount_)
            list.push_back(treeCount_ + rnd_.below(helpers_));
        // Some helpers call themselves.
        if (k >= treeCount_ && rnd_.percent(15)) list.push_back(k);
        return list;
    }

    // Two fifths of the time a variable; vars must not be empty, which function ensures by adding
    // a, b and the free name.
    std::string atom(const std::vector<std::string>& vars) {
        switch (rnd_.below(5)) {
        case 0: return std::to_string(rnd_.below(500));
        case 1: return std::to_string(rnd_.below(90)) + "." + std::to_string(rnd_.below(100));
        case 2: return global(rnd_.below(kGlobals));
        default: return vars[static_cast<size_t>(rnd_.below(static_cast<int>(vars.size())))];
        }
    }

    // With full set the left spine always reaches depth; otherwise each level stops with a chance
    // of one in three. Depth 2 with full gives "(op atom atom)".
    std::string expr(int depth, const std::vector<std::string>& vars, bool full) {
        if (depth <= 1 || (!full && rnd_.below(3) == 0)) return atom(vars);
        const char* op = kBinary[rnd_.below(6)];
        // Only the left branch goes all the way down; the right one stays shallow, so the
        // text grows with the depth, not with a power of it.
        return std::string("(") + op + " " + expr(depth - 1, vars, full) + " " +
               expr(std::min(depth - 1, 3), vars, false) + ")";
    }

    // A string literal of two words, with an escaped quoted word one time in five.
    std::string text() {
        std::string t = kWords[rnd_.below(12)];
        t += ' ';
        t += kWords[rnd_.below(12)];
        if (rnd_.percent(20)) t += " \\\"quoted\\\"";
        return "\"" + t + "\"";
    }

    void dialog(std::string& s) {
        line(s, "  (if (new_dialog \"dlg\" dcl_id \"(setq ok 1)\")");
        line(s, "    (progn");
        line(s, "      (set_tile \"edit\" (rtos " + global(rnd_.below(kGlobals)) + "))");
        line(s, "      (action_tile \"accept\" \"(setq val (get_tile \\\"edit\\\")) (done_dialog 1)\")");
        line(s, "      (action_tile \"cancel\" \"(done_dialog 0)\")");
        line(s, "      (setq ok (start_dialog))))");
    }

    void statement(std::string& s, int k, const std::vector<std::string>& vars,
                   const std::vector<std::string>& own) {
        // own must not be empty; function adds the shared name when there are no locals.
        const std::string& target = own[static_cast<size_t>(rnd_.below(static_cast<int>(own.size())))];
        switch (rnd_.below(10)) {
        case 0:
            line(s, "  ; " + std::string(kWords[rnd_.below(12)]) + " of " + functionName(k));
            break;
        case 1:
            line(s, "  (if (> " + atom(vars) + " " + std::to_string(rnd_.below(100)) +
                        ") (princ " + text() + ") (setq " + target + " " + atom(vars) + "))");
            break;
        case 2:
            line(s, "  (foreach e lst (setq " + target + " (cons e " + target + ")))");
            break;
        case 3:
            line(s, "  (setq lst (mapcar '(lambda (x) (* x " + atom(vars) + ")) lst))");
            break;
        case 4:
            line(s, "  (cond ((= i " + std::to_string(rnd_.below(9)) + ") (setq " + target +
                        " " + atom(vars) + "))");
            line(s, "        (t (setq " + target + " " + text() + ")))");
            break;
        case 5:
            line(s, "  (setq ent (entmake '((0 . \"LINE\") (8 . \"0\") (10 " +
                        std::to_string(rnd_.below(50)) + " 0.0 0.0))))");
            break;
        // Cases 6 to 9, four in ten, assign an expression of the full depth.
        default:
            line(s, "  (setq " + target + " " + expr(p_.depth, vars, false) + ")");
            break;
        }
    }

    // The head takes a and b, the locals and the shared name after "/"; the shared name is
    // declared and set only when it differs from free, and free is read by atoms without ever
    // being declared. Budget 0 still gives a complete function, just without filler statements.
    void function(std::string& s, int k, int64_t budget) {
        const size_t start = s.size();
        const std::string name = functionName(k);
        std::vector<std::string> own;
        for (int j = 0; j < p_.locals; ++j) own.push_back(local(k, j));
        // One shared name declared here, another used freely.
        const std::string shared = kShared[rnd_.below(kSharedCount)];
        const std::string free = kShared[rnd_.below(kSharedCount)];
        std::string head = "(defun " + name + " (a b /";
        for (const auto& l : own) head += " " + l;
        if (shared != free) head += " " + shared;
        head += ")";
        line(s, head);
        std::vector<std::string> vars = own;
        vars.push_back("a");
        vars.push_back("b");
        vars.push_back(free);
        // Done after vars is copied, so the shared name becomes an assignment target but not a
        // readable variable; when it equals free, that target is undeclared.
        if (own.empty()) own.push_back(shared);
        // The deepest expression first, so every function reaches the nesting depth.
        line(s, "  (setq " + own[0] + " " + expr(p_.depth, vars, true) + ")");
        if (shared != free) line(s, "  (setq " + shared + " " + atom(vars) + ")");
        if (rnd_.percent(p_.dialogPercent)) dialog(s);
        // Each call passes two atoms, one per parameter, and stores the result in a random local.
        for (int c : callees(k))
            line(s, "  (setq " + own[static_cast<size_t>(rnd_.below(static_cast<int>(own.size())))] +
                        " (" + functionName(c) + " " + atom(vars) + " " + atom(vars) + "))");
        while (static_cast<int64_t>(s.size() - start) + 20 < budget) statement(s, k, vars, own);
        // The function returns its first target, set by the deepest expression.
        line(s, "  " + own[0] + ")");
        line(s, "");
    }
};

}  // namespace

std::vector<SourceFile> generate(const Params& params) {
    Generator g(params);
    return g.run();
}

int64_t totalSize(const std::vector<SourceFile>& files) {
    int64_t n = 0;
    for (const auto& f : files) n += static_cast<int64_t>(f.bytes.size());
    return n;
}

// Binary mode keeps the CR LF lines as they are; the folder must already exist. close comes before
// the check so that a failed flush counts. The first failure stops the loop and leaves earlier
// files in place.
bool writeFiles(const std::vector<SourceFile>& files, const std::string& folder) {
    for (const auto& f : files) {
        std::ofstream out(folder + "/" + f.name, std::ios::binary | std::ios::trunc);
        out.write(f.bytes.data(), static_cast<std::streamsize>(f.bytes.size()));
        out.close();
        if (!out) return false;
    }
    return true;
}

// "--size=2M" gives 2 × 1,048,576 = 2,097,152 bytes, but "--size=1.5M" and "--calls=3K" are bad
// numbers, since suffixes are for size only. Other values are capped at 1,000,000, includes at 99,
// dialog at 100 and depth at 10,000; seed takes the unscaled number.
std::string parseOption(const std::string& arg, Params& p) {
    const size_t eq = arg.find('=');
    if (arg.rfind("--", 0) != 0 || eq == std::string::npos) return "bad option: " + arg;
    const std::string name = arg.substr(2, eq - 2), value = arg.substr(eq + 1);
    char* end = nullptr;
    const unsigned long long v = std::strtoull(value.c_str(), &end, 10);
    // No digits at the start of the value.
    if (end == value.c_str()) return "bad number: " + arg;
    std::string rest = end;
    uint64_t scale = 1;
    if (name == "size" && (rest == "K" || rest == "k")) scale = 1024, rest.clear();
    if (name == "size" && (rest == "M" || rest == "m")) scale = 1024 * 1024, rest.clear();
    if (!rest.empty()) return "bad number: " + arg;
    const int64_t n = static_cast<int64_t>(v * scale);
    const int small = static_cast<int>(std::min<int64_t>(n, 1000000));
    if (name == "size") p.size = n;
    else if (name == "functions") p.functions = small;
    else if (name == "locals") p.locals = small;
    else if (name == "calls") p.calls = small;
    else if (name == "includes") p.includes = std::min(small, 99);
    else if (name == "dialog") p.dialogPercent = std::min(small, 100);
    else if (name == "depth") p.depth = std::min(small, 10000);
    else if (name == "seed") p.seed = v;
    else return "unknown option: " + arg;
    return "";
}

}  // namespace corpus

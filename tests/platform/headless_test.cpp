// Headless mode through a real program: the key script, dumps, the virtual clock, type-ahead,
// exit code 99, and a script that goes on in a second process.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/harness.h"

namespace {

using mirntest::TempDir;

// Every test drives the same probe program, named by the build as SCREEN_PROBE; the actions vector
// tells it what to do, one action after another.
const std::string kProbe = SCREEN_PROBE;

// The tests state only the key script, the probe's actions and any extra environment. The result
// carries the exit code, stdout and stderr, and the screen dump read back as text and attrs rows.
mirntest::HeadlessRun probe(const TempDir& dir, const std::string& keys,
                            const std::vector<std::string>& actions,
                            std::map<std::string, std::string> env = {}) {
    return mirntest::runHeadless(kProbe, actions, keys, dir.path(), std::move(env));
}

// The "mouse" action comes first so that the click tokens are delivered. The quoted "a b" becomes
// three keys: 97, then the space as 32 57, then 98. wait:10 yields no key, and ahead:Enter is
// still read like a plain Enter.
TEST(Headless, EveryTokenKindReachesReadKey) {
    TempDir dir;
    auto run = probe(dir,
                     "x \"a b\" Enter Esc Tab BkSp Space F1 F10 C-F1 C-F8 A-A A-Z Home End "
                     "PgUp PgDn Up Down Left Right Ins Del C-Left C-Right C-Home C-End S-Tab C-C "
                     "click:5,6 rclick:80,25 both:2,3 wait:10 ahead:Enter q",
                     {"mouse", "readall"});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    // Click, rclick and both arrive as ch 0 with scans 239, 238 and 237, each with its column and
    // row. The wait token leaves no line between the both-click and Enter.
    EXPECT_EQ(run.result.out,
              "mouse 1\n"
              "key 120 45\nkey 97 30\nkey 32 57\nkey 98 48\nkey 13 28\nkey 27 1\nkey 9 15\n"
              "key 8 14\nkey 32 57\nkey 0 59\nkey 0 68\nkey 0 94\nkey 0 101\nkey 0 30\n"
              "key 0 44\nkey 0 71\nkey 0 79\nkey 0 73\nkey 0 81\nkey 0 72\nkey 0 80\n"
              "key 0 75\nkey 0 77\nkey 0 82\nkey 0 83\nkey 0 115\nkey 0 116\nkey 0 119\n"
              "key 0 117\nkey 0 15\nkey 3 46\nkey 0 239 at 5,6\nkey 0 238 at 80,25\n"
              "key 0 237 at 2,3\nkey 13 28\nkey 113 16\n");
}

// Without the "mouse" action the click token is dropped without an error, so only q is read and
// the exit code stays 0.
TEST(Headless, ClicksNeedTheMouse) {
    TempDir dir;
    auto run = probe(dir, "click:5,6 q", {"readall"});
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(run.result.out, "key 113 16\n");
}

// The clock starts at 12:00:00.00. delay:1500 leaves the script's wait:2500 whole; otherwise the
// later read would return a at 02.50, not 04.00. Each timeout shorter than the pending wait ends
// and takes its length off the wait. For example, timeout:100 against wait:700 leaves wait:600,
// which timeout:600 then uses up at 05.10.
TEST(Headless, VirtualClock) {
    TempDir dir;
    auto run = probe(dir, "wait:2500 a wait:400 b wait:700",
                     {"clock", "delay:1500", "clock", "timeout:1000", "clock", "read", "clock",
                      "timeout:1000", "clock", "timeout:100", "clock", "timeout:600", "clock", "read"});
    // Exit code 99 comes from the final read, which finds the script empty.
    EXPECT_EQ(run.result.exitCode, 99) << run.result.err;
    EXPECT_EQ(run.result.out,
              "clock 12:00:00.00\n"
              "clock 12:00:01.50\n"
              "timeout\n"        // the wait is long enough: ends by the timeout
              "clock 12:00:02.50\n"
              "key 97 30\n"      // the rest of the wait passes, then the key
              "clock 12:00:04.00\n"
              "key 98 48\n"      // a shorter wait does not end the timeout
              "clock 12:00:04.40\n"
              "timeout\n"
              "clock 12:00:04.50\n"
              "timeout\n"
              "clock 12:00:05.10\n");
    // The last timeout waits past what the script holds: it is used up.
    EXPECT_NE(run.result.err.find("key script used up"), std::string::npos) << run.result.err;
}

// The script is Esc ahead:Esc ahead:"xy" Enter. "pressed" and "discard" act only on ahead: tokens
// at the front of the script. The first discard finds a plain Esc and leaves it. The second
// discard drops both ahead: tokens, so the plain Enter is still there to read.
TEST(Headless, TypeAheadOnlyForAheadTokens) {
    TempDir dir;
    auto run = probe(dir, "Esc ahead:Esc ahead:\"xy\" Enter",
                     {"pressed", "discard", "read", "pressed", "discard", "pressed", "read"});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.result.out,
              "pressed 0\n"     // a plain token is not seen by a key test
              "key 27 1\n"      // nor removed by a discard
              "pressed 1\n"
              "pressed 0\n"     // the discard removed both typed-ahead tokens
              "key 13 28\n");
}

// onexit registers a handler that creates the mark file. The first read takes a. show writes its
// text on the bottom row. The second read runs out of script, so "show:never" never runs.
TEST(Headless, ScriptUsedUpGivesDumpAndExit99) {
    TempDir dir;
    std::string mark = dir.file("cleaned");
    auto run = probe(dir, "a", {"onexit:" + mark, "draw", "read", "show:waiting here", "read",
                                "show:never"});
    EXPECT_EQ(run.result.exitCode, 99);
    EXPECT_NE(run.result.err.find("screen_probe: headless: key script used up while waiting for a key"),
              std::string::npos)
        << run.result.err;
    EXPECT_TRUE(mirntest::fileExists(mark)) << "the clean-up handlers ran";
    // The dump holds one entry per screen row: 25 in the default mode.
    ASSERT_EQ(run.text.size(), 25u);
    ASSERT_EQ(run.attrs.size(), 25u);
    EXPECT_EQ(run.text[24].substr(0, 12), "waiting here");
    EXPECT_EQ(mirntest::compareGolden("platform/golden/probe_sample.dump", run.dump), "");
}

// probe() is bypassed so that each case sets MIRN_KEYS or MIRN_KEYFILE itself. For "Enter Bogus"
// the output is empty, so the whole script is checked before even the valid Enter is read. A dump
// is written even though the run fails.
TEST(Headless, BadInputEndsWith99) {
    TempDir dir;
    struct Case {
        std::map<std::string, std::string> env;
        const char* message;
    };
    const Case cases[] = {
        {{{"MIRN_KEYS", "Enter Bogus"}}, "unknown key token 'Bogus'"},
        {{{"MIRN_KEYS", "click:1"}}, "malformed mouse token 'click:1'"},
        {{{"MIRN_KEYS", "both:x,2"}}, "malformed mouse token 'both:x,2'"},
        {{{"MIRN_KEYFILE", dir.file("missing")}}, "cannot read the key file"},
    };
    for (const auto& c : cases) {
        // c.env is const, so it is copied before the headless display and the dump path are added.
        std::map<std::string, std::string> env = c.env;
        env.emplace("MIRN_DISPLAY", "headless");
        env.emplace("MIRN_SCREEN_DUMP", dir.file("screen.dump"));
        auto r = mirntest::runProgram(kProbe, {"read"}, env, "", 20);
        EXPECT_EQ(r.exitCode, 99) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << "no key was read";
        EXPECT_TRUE(mirntest::fileExists(dir.file("screen.dump")));
    }
}

// The key file is rewritten after each consumed key. The first process reads a, then b, out of the
// text token, leaving "c". The second reads c, F1 as 0 59, and q; wait:100 yields nothing. The
// file ends empty.
TEST(Headless, KeyFileGoesOnInTheNextProcess) {
    TempDir dir;
    std::string keys = dir.file("keys");
    ASSERT_TRUE(mirntest::writeFile(keys, "a \"bc\" wait:100 F1 q"));
    std::map<std::string, std::string> env{{"MIRN_DISPLAY", "headless"}, {"MIRN_KEYFILE", keys},
                                           {"MIRN_KEYS", "\x01"}};
    auto first = mirntest::runProgram(kProbe, {"read", "read"}, env);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "key 97 30\nkey 98 48\n");
    EXPECT_EQ(mirntest::readFile(keys), "\"c\" wait:100 F1 q");
    auto second = mirntest::runProgram(kProbe, {"readall"}, env);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(second.out, "key 99 46\nkey 0 59\nkey 113 16\n");
    EXPECT_EQ(mirntest::readFile(keys), "");
}

// The child's two reads pick up where the parent stopped. The parent reads a, the child reads b
// and c and exits 0, and the parent then reads d.
TEST(Headless, ChildGoesOnWithTheParentsScript) {
    TempDir dir;
    auto run = probe(dir, "a b c d", {"read", "spawn:read,read", "read"});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_EQ(run.result.out, "key 97 30\nkey 98 48\nkey 99 46\nchild 0\nkey 100 32\n");
}

TEST(Headless, VideoAndLineModes) {
    TempDir dir;
    struct Case {
        std::map<std::string, std::string> env;
        const char* out;
    };
    const Case cases[] = {
        {{}, "video 3 lines 0\nline 0 rows 25\n"},
        {{{"MIRN_MONO", "1"}, {"MIRN_ROWS", "43"}}, "video 7 lines 43\nline 1 rows 43\n"},
        {{{"MIRN_ROWS", "50"}}, "video 3 lines 50\nline 1 rows 50\n"},
        {{{"MIRN_ROWS", "30"}}, "video 3 lines 0\nline 0 rows 25\n"},
    };
    for (const auto& c : cases) {
        auto run = probe(dir, "q", {"video", "line:on", "show:bottom", "read"}, c.env);
        EXPECT_EQ(run.result.exitCode, 0);
        EXPECT_EQ(run.result.out, std::string(c.out) + "key 113 16\n");
    }
    // With 50 rows in line mode, the dump grows to 50 text rows.
    auto run = probe(dir, "q", {"line:on", "read"}, {{"MIRN_ROWS", "50"}});
    EXPECT_EQ(run.text.size(), 50u) << "the dump shows every row of the line mode";
}

}  // namespace

namespace {

// The script given in MIRN_KEYS needs a file only while a child runs; none stays behind,
// however the program ends.
TEST(Headless, KeyScriptLeavesNoFileInTheTemporaryFolder) {
    // Each case gives the script, the probe's actions and the exit code to expect. "exit:7" ends
    // the probe with code 7.
    const struct {
        const char* keys;
        std::vector<std::string> actions;
        int exitCode;
    } cases[] = {
        {"a", {"read"}, 0},
        {"a", {"read", "read"}, 99},                       // the script used up
        {"a b c", {"read", "spawn:read", "read"}, 0},      // a child read on in it
        {"a b", {"spawn:read,read,read", "read"}, 99},     // the child used it up
        {"a", {"read", "exit:7"}, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        TempDir dir, tmp;
        // TMPDIR points at a fresh empty folder, so any file the program leaves in its temporary
        // folder shows up in the check below.
        auto run = probe(dir, c.keys, c.actions, {{"TMPDIR", tmp.path()}});
        EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.err;
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    }
}

}  // namespace

// `mirn lsp`: the framing, the server's answers in process, and the whole program over a pipe
// on a small two-file project (tests/mirn/fixtures/lsp: draw-box is defined in util.lsp and
// called in main.lsp; undefined-thing and lay are real faults).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "mirn/lsp/framing.h"
#include "mirn/lsp/server.h"
#include "mirn/program.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;
using mirn::lsp::FrameReader;
using nlohmann::json;

// Made absolute and lexically normalized so that the URIs built from it have one spelling, with no
// `..` left over from testsDir(); the tests compare those URIs as plain strings against the ones
// the server publishes.
std::string fixture() { return fs::absolute(mirntest::testsDir() + "/mirn/fixtures/lsp").lexically_normal().string(); }
std::string uri(const std::string& name) { return "file://" + fixture() + "/" + name; }

// All bytes are fed at once, then complete frames are pulled until next() reports anything other
// than Message. A trailing partial frame or a bad header therefore ends the list there. A body
// that is not JSON makes json::parse throw, which fails the calling test.
std::vector<json> framesOf(const std::string& bytes) {
    FrameReader reader;
    reader.feed(bytes);
    std::vector<json> out;
    std::string body;
    while (reader.next(body) == FrameReader::Status::Message) out.push_back(json::parse(body));
    return out;
}

// ---- Framing ---------------------------------------------------------------------------------

TEST(LspFraming, MessagesFromPiecesOfAnySize) {
    // b.size() counts bytes, not characters, and Content-Length is a byte count. The non-ASCII
    // character in b checks that the reader cuts the body by bytes.
    const std::string a = R"({"a":1})", b = R"({"b":"é"})";
    // The second frame puts an extra header before Content-Length, so the reader must accept
    // headers in either order and pass over the ones it does not know.
    const std::string bytes = mirn::lsp::frame(a) + "Content-Type: x\r\nContent-Length: " +
                              std::to_string(b.size()) + "\r\n\r\n" + b;
    // A size of 1 splits every header and body byte across feeds. Sizes 3 and 17 cut at varying
    // points between header and body. 1000 is larger than the whole stream, so everything arrives
    // in a single feed.
    for (size_t piece : {1u, 3u, 17u, 1000u}) {
        FrameReader reader;
        std::vector<std::string> got;
        std::string body;
        // substr clamps at the end of the stream, so the last piece may be shorter than the
        // others. next() is drained after each feed, so two frames completed by one piece both
        // come out.
        for (size_t at = 0; at < bytes.size(); at += piece) {
            reader.feed(std::string_view(bytes).substr(at, piece));
            while (reader.next(body) == FrameReader::Status::Message) got.push_back(body);
        }
        EXPECT_EQ(got, (std::vector<std::string>{a, b})) << "pieces of " << piece;
    }
}

// The header promises 10 body bytes but only 4 arrive, so the reader waits, and missing() reports
// 10 - 4 = 6.
TEST(LspFraming, MissingBytesOfABodyAreKnown) {
    FrameReader reader;
    std::string body;
    reader.feed("Content-Length: 10\r\n\r\n1234");
    EXPECT_EQ(reader.next(body), FrameReader::Status::NeedMore);
    EXPECT_EQ(reader.missing(), 6u);
    // These 6 bytes complete the body, and the whole 10-byte body comes out in one Message.
    reader.feed("567890");
    EXPECT_EQ(reader.next(body), FrameReader::Status::Message);
    EXPECT_EQ(body, "1234567890");
}

// Each header lacks a usable length: it is absent, not a number, or negative. Each must give one
// BadHeader, and the valid frame right after it must still be read. The reader therefore has to
// skip past the header's blank line without losing its place.
TEST(LspFraming, HeaderWithoutLengthIsDroppedAndReadingGoesOn) {
    for (const char* header : {"Content-Type: x\r\n\r\n", "Content-Length: ten\r\n\r\n",
                               "Content-Length: -3\r\n\r\n"}) {
        FrameReader reader;
        std::string body;
        reader.feed(std::string(header) + mirn::lsp::frame("{}"));
        EXPECT_EQ(reader.next(body), FrameReader::Status::BadHeader) << header;
        EXPECT_EQ(reader.next(body), FrameReader::Status::Message) << header;
        EXPECT_EQ(body, "{}");
    }
}

// ---- Buffers in place of files ------------------------------------------------------------------

// The analyzer's inputs (CR LF lines, Ctrl-Z, Windows-1252 bytes, includes) analyzed from their
// files and from buffers holding the same bytes give the same warnings.
// A DOS file with a stray LF inside a line: the buffer is cut at the same line ends as the
// file, so a warning keeps its line whether the text comes from the editor or the disk.
TEST(LspBuffers, MixedLineEndsGiveTheFilesLines) {
    mirntest::TempDir dir;
    const std::string path = dir.file("mixed.lsp");
    // Every line ends in CR LF except the second, which ends in a bare LF. The expected "c:2"
    // shows that a bare LF does not end a line when the file is read, and the buffer must be split
    // the same way.
    const std::string bytes = "(defun f (a)\r\n  (princ b)\n  (princ c))\r\n(f 1)\r\n";
    ASSERT_TRUE(mirntest::writeFile(path, bytes));
    // The map goes from path to text. When it is passed as the fourth argument of checkProgram,
    // this text is analyzed instead of the file's contents.
    mirn::Buffers buffers{{path, bytes}};
    analyzer::SilentHost host;
    const mirn::Settings settings;
    auto lines = [](const mirn::ProgramCheck& c) {
        std::vector<std::string> out;
        for (const mirn::Diagnostic& d : c.diagnostics) out.push_back(d.name + ":" + std::to_string(d.line));
        return out;
    };
    const mirn::ProgramCheck fromFile = mirn::checkProgram(settings, {path}, host);
    const mirn::ProgramCheck fromBuffer = mirn::checkProgram(settings, {path}, host, &buffers);
    EXPECT_EQ(lines(fromFile), (std::vector<std::string>{"a:1", "b:2", "c:2"}));
    EXPECT_EQ(lines(fromBuffer), lines(fromFile));
}

TEST(LspBuffers, SameWarningsAsFromTheFiles) {
    // Normalized the same way as the buffer keys below, so the paths given to checkProgram find
    // their buffers by exact string match.
    const std::string folder = fs::absolute(mirntest::testsDir() + "/analyzer/fixtures/sections").lexically_normal().string();
    mirn::Buffers buffers;
    for (const std::string& f : mirntest::filesUnder(folder))
        buffers[fs::path(f).lexically_normal().string()] = mirntest::readFile(f);
    // At least five files, so that the comparison covers includes as well as single files.
    ASSERT_GE(buffers.size(), 5u);
    auto warnings = [](const mirn::ProgramCheck& c) {
        std::vector<std::string> out;
        for (const mirn::Diagnostic& d : c.diagnostics)
            out.push_back(d.path + ":" + std::to_string(d.line) + ":" + std::to_string(static_cast<int>(d.kind)) + ":" + d.name);
        return out;
    };
    size_t compared = 0;
    for (const auto& [path, bytes] : buffers) {
        // fs::path compares extensions case-sensitively, so only files ending in exactly ".LSP"
        // are used as entry points. The remaining files stay in buffers for any analysis that
        // reaches them.
        if (fs::path(path).extension() != ".LSP") continue;
        analyzer::SilentHost host;
        const mirn::Settings settings;
        const mirn::ProgramCheck fromFiles = mirn::checkProgram(settings, {path}, host);
        const mirn::ProgramCheck fromBuffers = mirn::checkProgram(settings, {path}, host, &buffers);
        EXPECT_EQ(fromBuffers.paths, fromFiles.paths) << path;
        EXPECT_EQ(warnings(fromBuffers), warnings(fromFiles)) << path;
        // Equal totalLines means the buffered text was split into the same number of lines as the
        // files.
        EXPECT_EQ(fromBuffers.result.tables().totalLines, fromFiles.result.tables().totalLines) << path;
        // This total guards against a vacuous pass: equal lists of zero warnings would prove
        // nothing.
        compared += fromFiles.diagnostics.size();
    }
    EXPECT_GT(compared, 10u) << "the inputs have warnings to compare";
    // A buffer that differs from its file is what is analyzed.
    const std::string util = folder + "/UTIL.LSP";
    ASSERT_EQ(buffers.count(util), 1u);
    buffers[util] = "(defun c:x () (not-defined-anywhere))\r\n\x1a(ignored after Ctrl-Z\r\n";
    analyzer::SilentHost host;
    const mirn::ProgramCheck changed = mirn::checkProgram(mirn::Settings(), {util}, host, &buffers);
    EXPECT_EQ(warnings(changed), (std::vector<std::string>{util + ":1:5:not-defined-anywhere"}));
}

// ---- The server in process ---------------------------------------------------------------------

struct Session {
    // Every message the server emits, in the order emitted. Requests, errors, notifications and
    // publishes all land here.
    std::vector<json> sent;
    // The callback captures `this`. A copied or moved Session would keep a server that writes into
    // the original's `sent`, so each test uses its Session in place.
    mirn::lsp::Server server{[this](const json& m) { sent.push_back(m); }};

    // Requests go through dump() and receive(), so they take the same parse path as raw text from
    // a client.
    void send(const json& m) { server.receive(m.dump()); }
    // The last message sent is taken as the answer to this request.
    json request(int id, const std::string& method, json params = json::object()) {
        send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
        return sent.back();
    }
    void notify(const std::string& method, json params = json::object()) {
        send({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
    }
    // initialize uses id 1 and gives the root folder, then initialized follows. Every test that
    // expects real answers calls this first.
    void start(const std::string& root = fixture()) {
        request(1, "initialize", {{"rootUri", "file://" + root}});
        notify("initialized");
    }
    void open(const std::string& name, const std::string& text, int version = 1) {
        notify("textDocument/didOpen",
               {{"textDocument", {{"uri", uri(name)}, {"languageId", "autolisp"}, {"version", version}, {"text", text}}}});
    }
    // The diagnostics published last for a URI (null: none published).
    json published(const std::string& u) const {
        // Each matching publish overwrites `last`, so the newest wins. If nothing matches, `last`
        // stays a null json.
        json last;
        for (const json& m : sent)
            if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == u)
                last = m["params"];
        return last;
    }
    // get<int>() throws if the last message has no error code, which turns a missing error into a
    // test failure.
    int errorCode() const { return sent.back()["error"]["code"].get<int>(); }
};

TEST(LspServer, ErrorsAnswerBadMessages) {
    Session s;
    // The JSON is cut off, so the id cannot be read. The parse error (-32700) is therefore
    // answered with a null id.
    s.server.receive("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":");
    EXPECT_EQ(s.errorCode(), -32700);
    EXPECT_TRUE(s.sent.back()["id"].is_null());
    // Any request before initialize is refused with -32002.
    s.request(2, "textDocument/hover");
    EXPECT_EQ(s.errorCode(), -32002) << "before initialize";
    s.start();
    // An array is valid JSON but not a request object, so it gets -32600 once initialized.
    s.server.receive("[1,2]");
    EXPECT_EQ(s.errorCode(), -32600);
    // An unknown request method is answered with -32601.
    s.request(3, "textDocument/formatting");
    EXPECT_EQ(s.errorCode(), -32601);
    const size_t before = s.sent.size();
    s.notify("$/unknownNotification");
    EXPECT_EQ(s.sent.size(), before) << "notifications are never answered";
    // The second argument lists ids already cancelled, as JSON text. Id 9 is in that list, so this
    // shutdown is answered as cancelled and not carried out. The shutdown with id 4 then still
    // succeeds.
    s.server.receive(R"({"jsonrpc":"2.0","id":9,"method":"shutdown"})", {"9"});
    EXPECT_EQ(s.errorCode(), -32800) << "a cancelled request";
    EXPECT_TRUE(s.request(4, "shutdown")["result"].is_null());
    // After shutdown, every request is refused with -32600.
    s.request(5, "textDocument/hover");
    EXPECT_EQ(s.errorCode(), -32600) << "after shutdown";
    EXPECT_FALSE(s.server.exited());
    // An exit that follows a shutdown gives exit code 0. See ExitWithoutShutdownIsAFailure for the
    // other case.
    s.notify("exit");
    EXPECT_TRUE(s.server.exited());
    EXPECT_EQ(s.server.exitCode(), 0);
}

// Messages that arrive together: a request cancelled by a later one of them is answered as
// cancelled; one answered before its cancellation arrived stays answered.
TEST(LspServer, CancellationAmongMessagesArrivingTogether) {
    Session s;
    s.start();
    auto req = [](int id) {
        return json{{"jsonrpc", "2.0"}, {"id", id}, {"method", "workspace/symbol"}, {"params", {{"query", ""}}}}.dump();
    };
    auto cancel = [](int id) {
        return json{{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", id}}}}.dump();
    };
    // Clearing the list makes sent[0] through sent[2] the answers to this batch alone.
    s.sent.clear();
    // nullopt is a frame that could not be read; it gets the -32700 expected below. cancel(5)
    // arrives after req(5) in the same batch, yet request 5 is still answered as cancelled, so
    // cancellations are found before anything is answered.
    s.server.receiveAll({req(5), req(6), cancel(5), std::nullopt});
    ASSERT_EQ(s.sent.size(), 3u);
    EXPECT_EQ(s.sent[0]["id"], 5);
    EXPECT_EQ(s.sent[0]["error"]["code"], -32800);
    EXPECT_EQ(s.sent[1]["id"], 6);
    EXPECT_TRUE(s.sent[1].contains("result"));
    EXPECT_EQ(s.sent[2]["error"]["code"], -32700) << "the header that could not be read";
    // Request 6 was already answered, so this cancellation produces no new message.
    s.server.receiveAll({cancel(6)});
    EXPECT_EQ(s.sent.size(), 3u) << "a late cancellation needs no answer";
}

// Messages that are JSON but not what the protocol says: every request still gets one answer
// (a result or an error), nothing throws, and the server goes on working.
TEST(LspServer, WrongShapesNeverStopTheServer) {
    Session s;
    s.start();
    // The call to undefined x gives this document a known diagnostic to check at the end.
    s.open("main.lsp", "(defun c:main () (x))\n");
    // The requests use bad id types, a method that is a number, and params of the wrong kind. They
    // also use a foreign URI scheme, positions out of range, and unknown files. Each must still
    // get exactly one answer.
    const std::vector<std::string> requests = {
        R"({"jsonrpc":"2.0","id":1.5,"method":"textDocument/hover"})",
        R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})",
        R"({"jsonrpc":"2.0","id":2,"method":7})",
        R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover","params":[1,2]})",
        R"({"jsonrpc":"2.0","id":4,"method":"textDocument/hover","params":{"textDocument":5,"position":"x"}})",
        R"({"jsonrpc":"2.0","id":5,"method":"textDocument/definition","params":{"textDocument":{"uri":"http://x/y"},"position":{"line":-4,"character":1e9}}})",
        R"({"jsonrpc":"2.0","id":6,"method":"textDocument/references","params":{"textDocument":{"uri":null}}})",
        R"({"jsonrpc":"2.0","id":7,"method":"textDocument/documentSymbol","params":{"textDocument":{"uri":"file://"}}})",
        R"({"jsonrpc":"2.0","id":8,"method":"workspace/symbol","params":{"query":42}})",
        R"({"jsonrpc":"2.0","id":"s","method":"textDocument/hover","params":{"textDocument":{"uri":"file:///nowhere.lsp"},"position":{"line":99999,"character":99999}}})",
    };
    for (const std::string& r : requests) {
        const size_t before = s.sent.size();
        s.server.receive(r);
        EXPECT_EQ(s.sent.size(), before + 1) << r;
    }
    const std::vector<std::string> notifications = {
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":7},"contentChanges":5}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"URI"},"contentChanges":[{"range":{"start":{"line":"a"}},"text":1}]}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///a%zz%41.lsp","text":3}}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":null})",
        R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":[1]}})",
    };
    // The string is taken by value so replace() can edit this copy. The 5 characters of "\"URI\""
    // include both quotes, and dump() puts quotes back around the real URI.
    for (std::string n : notifications) {
        const size_t at = n.find("\"URI\"");
        // With the real URI in place, the second notification aims at an open document but carries
        // a bad range and a numeric text. The expected messages below show that it left the
        // document unchanged.
        if (at != std::string::npos) n.replace(at, 5, json(uri("main.lsp")).dump());
        s.server.receive(n);
    }
    // An edit whose range lies past the end of the text appends to it.
    s.notify("textDocument/didChange",
             {{"textDocument", {{"uri", uri("main.lsp")}, {"version", 9}}},
              {"contentChanges", {{{"range", {{"start", {{"line", 50}, {"character", 0}}}, {"end", {{"line", 60}, {"character", 3}}}}},
                                   {"text", "(y)\n"}}}}});
    // analyze() runs the pending analysis now, synchronously, and publishes from it.
    s.server.analyze();
    const json main = s.published(uri("main.lsp"));
    ASSERT_FALSE(main.is_null());
    // The version comes from the last change that was applied, not from the open.
    EXPECT_EQ(main["version"], 9);
    std::vector<std::string> messages;
    for (const json& d : main["diagnostics"]) messages.push_back(d["message"]);
    EXPECT_EQ(messages, (std::vector<std::string>{"function `x` is not defined", "function `y` is not defined"}));
}

TEST(LspServer, ExitWithoutShutdownIsAFailure) {
    Session s;
    s.start();
    s.notify("exit");
    // Exit without a preceding shutdown gives 1, compared with 0 in ErrorsAnswerBadMessages.
    EXPECT_EQ(s.server.exitCode(), 1);
}

TEST(LspServer, CancelledIdIsFoundOnlyInCancelRequests) {
    // The id comes back as its JSON text: a number plainly, a string with its quotes. An empty
    // result means the message is not a $/cancelRequest, even when that text appears elsewhere in
    // it.
    EXPECT_EQ(mirn::lsp::Server::cancelledId(R"({"method":"$/cancelRequest","params":{"id":7}})"), "7");
    EXPECT_EQ(mirn::lsp::Server::cancelledId(R"({"method":"$/cancelRequest","params":{"id":"a"}})"), "\"a\"");
    EXPECT_EQ(mirn::lsp::Server::cancelledId(R"({"method":"x","params":{"id":"$/cancelRequest"}})"), "");
}

TEST(LspServer, DiagnosticsOfTheWholeProgram) {
    Session s;
    s.start();
    // Only main.lsp is opened. util.lsp is read from disk under the root given to initialize.
    s.open("main.lsp", mirntest::readFile(fixture() + "/main.lsp"));
    // Opening a document marks an analysis as due but does not run it.
    ASSERT_TRUE(s.server.analysisDue());
    s.server.analyze();
    const json main = s.published(uri("main.lsp"));
    ASSERT_EQ(main["diagnostics"].size(), 1u) << main;   // draw-box comes from util.lsp
    EXPECT_EQ(main["version"], 1);
    const json d = main["diagnostics"][0];
    EXPECT_EQ(d["code"], "undefined-function");
    EXPECT_EQ(d["source"], "mirn");
    // Severity 2 is Warning in the protocol. unclosed-paren later comes with 1, Error.
    EXPECT_EQ(d["severity"], 2);
    EXPECT_EQ(d["message"], "function `undefined-thing` is not defined");
    EXPECT_EQ(d["range"], json::parse(R"({"start":{"line":2,"character":0},"end":{"line":3,"character":0}})"));
    const json util = s.published(uri("util.lsp"));
    // util.lsp gets its diagnostics published although no editor has it open.
    ASSERT_EQ(util["diagnostics"].size(), 1u) << util;
    EXPECT_EQ(util["diagnostics"][0]["code"], "unset-symbol");
    const json related = util["diagnostics"][0]["relatedInformation"];
    ASSERT_EQ(related.size(), 1u) << util;
    EXPECT_EQ(related[0]["location"]["uri"], uri("main.lsp"));
    EXPECT_EQ(related[0]["location"]["range"]["start"]["line"], 0);
    EXPECT_EQ(related[0]["message"], "called by `c:main`");
}

// A change waiting when the run starts stops it; one that comes as it ends keeps its
// diagnostics back. Either way the next run is due and publishes.
TEST(LspServer, NewerChangeLeavesTheRun) {
    // The callback passed to analyze() is asked whether a newer change waits. It answers no for
    // the first quietCalls calls, then yes. With 0, the very first check stops the analysis. With
    // 1, the analysis finishes and the second check holds back its diagnostics.
    for (int quietCalls : {0, 1}) {
        Session s;
        s.start();
        s.open("main.lsp", "(defun c:main () (x))\n");
        int calls = 0;
        s.server.analyze([&] { return calls++ >= quietCalls; });
        EXPECT_GT(calls, quietCalls);
        // Neither case publishes, whichever point the run stopped at.
        EXPECT_TRUE(s.published(uri("main.lsp")).is_null()) << quietCalls;
        EXPECT_EQ(s.sent.back()["params"]["message"],
                  quietCalls == 0 ? "analysis left for a newer change" : "diagnostics left for a newer change");
        // The run that was given up still leaves the analysis due. The following plain analyze()
        // therefore publishes the single diagnostic for x.
        EXPECT_TRUE(s.server.analysisDue()) << quietCalls;
        s.server.analyze();
        EXPECT_EQ(s.published(uri("main.lsp"))["diagnostics"].size(), 1u) << quietCalls;
    }
}

// Incremental edits in place of the file on disk: a fix clears the file's diagnostics, an
// unclosed list is an error, and files whose warnings did not change are not sent again.
TEST(LspServer, EditsReplaceTheFileAndOnlyChangesArePublished) {
    Session s;
    s.start();
    s.open("main.lsp", mirntest::readFile(fixture() + "/main.lsp"));
    s.server.analyze();
    // Marks where this first analysis's messages end, so that later publishes can be told apart
    // from them.
    const size_t afterFirst = s.sent.size();
    auto edit = [&](int version, int line, int from, int to, const std::string& text) {
        s.notify("textDocument/didChange",
                 {{"textDocument", {{"uri", uri("main.lsp")}, {"version", version}}},
                  {"contentChanges", {{{"range", {{"start", {{"line", line}, {"character", from}}},
                                                  {"end", {{"line", line}, {"character", to}}}}},
                                       {"text", text}}}}});
    };
    edit(2, 2, 3, 18, "draw-box");   // (undefined-thing) -> (draw-box)
    s.server.analyze();
    json main = s.published(uri("main.lsp"));
    EXPECT_EQ(main["version"], 2);
    EXPECT_TRUE(main["diagnostics"].empty()) << main;
    // util.lsp's warnings are the same as before, so no message after the first analysis may be a
    // publish for it.
    for (size_t i = afterFirst; i < s.sent.size(); ++i)
        EXPECT_NE(s.sent[i]["params"].value("uri", ""), uri("util.lsp")) << "util.lsp unchanged";
    edit(3, 3, 0, 1, "");   // the closing parenthesis of the DEFUN removed
    s.server.analyze();
    main = s.published(uri("main.lsp"));
    ASSERT_EQ(main["diagnostics"].size(), 1u) << main;
    EXPECT_EQ(main["diagnostics"][0]["code"], "unclosed-paren");
    EXPECT_EQ(main["diagnostics"][0]["severity"], 1);
}

// The suppression comments of the unsaved text count, not the file's.
TEST(LspServer, UnsavedTextCarriesItsComments) {
    Session s;
    s.start();
    // The ignore comment covers the undefined-thing call, and draw-box is defined in util.lsp.
    // main.lsp therefore has nothing to report, and nothing is published for it.
    s.open("main.lsp", "(defun c:main ()\n  (draw-box 1 2)\n  (undefined-thing) ; mirn: ignore undefined-function\n)\n");
    s.server.analyze();
    EXPECT_TRUE(s.published(uri("main.lsp")).is_null()) << "nothing to publish";
    s.notify("textDocument/didChange",
             {{"textDocument", {{"uri", uri("main.lsp")}, {"version", 2}}},
              {"contentChanges", {{{"text", "(defun c:main ()\n  (undefined-thing) ; mirn: ignore unset-symbol\n)\n"}}}}});
    s.server.analyze();
    EXPECT_EQ(s.published(uri("main.lsp"))["diagnostics"][0]["range"]["start"]["line"], 1);
}

// The workspace's .mirn governs the analysis; one in error is told.
TEST(LspServer, ProjectFileSettings) {
    // The random seed in the name keeps this folder apart from other runs.
    const fs::path dir = fs::temp_directory_path() / ("mirn-lsp-settings-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir / ".git");
    // The file calls an undefined `gone` and reads an unset `lay`. With undefined-function
    // ignored, only unset-symbol is left.
    mirntest::writeFile((dir / "a.lsp").string(), "(defun c:a () (gone) (princ lay))\n");
    mirntest::writeFile((dir / ".mirn").string(), "ignore undefined-function\n");
    Session s;
    // No document is opened, so the analysis starts from the files on disk under this root.
    s.start(dir.string());
    s.server.analyze();
    const json a = s.published("file://" + (dir / "a.lsp").string());
    ASSERT_EQ(a["diagnostics"].size(), 1u) << a;
    EXPECT_EQ(a["diagnostics"][0]["code"], "unset-symbol");
    // A file added on disk joins the program after a save.
    mirntest::writeFile((dir / "b.lsp").string(), "(defun c:b () (also-gone))\n");
    mirntest::writeFile((dir / ".mirn").string(), "ignore unset-symbol\n");
    // Saving any file makes the server list the files on disk again and reread .mirn. That is how
    // b.lsp and the new ignore line take effect.
    s.notify("textDocument/didSave", {{"textDocument", {{"uri", "file://" + (dir / "b.lsp").string()}}}});
    s.server.analyze();
    const json again = s.published("file://" + (dir / "a.lsp").string());
    ASSERT_EQ(again["diagnostics"].size(), 1u) << again;
    EXPECT_EQ(again["diagnostics"][0]["code"], "undefined-function") << "the .mirn read again";
    EXPECT_EQ(s.published("file://" + (dir / "b.lsp").string())["diagnostics"][0]["code"], "undefined-function");
    // A kind that does not exist makes .mirn invalid. Saving .mirn itself makes an analysis due.
    mirntest::writeFile((dir / ".mirn").string(), "ignore no-such-kind\n");
    s.notify("textDocument/didSave", {{"textDocument", {{"uri", "file://" + (dir / ".mirn").string()}}}});
    ASSERT_TRUE(s.server.analysisDue());
    s.server.analyze();
    // The folder is removed before the assertions, so a failing ASSERT cannot return early and
    // leave it behind.
    fs::remove_all(dir);
    ASSERT_EQ(s.sent.back()["method"], "window/logMessage");
    json shown;
    // The loop keeps the last showMessage. That message must name the unknown kind written in
    // .mirn.
    for (const json& m : s.sent)
        if (m.value("method", "") == "window/showMessage") shown = m["params"];
    EXPECT_NE(shown.value("message", "").find("no-such-kind"), std::string::npos) << shown;
}

// A failure that cuts the analysis short is told to the user, once while it lasts.
TEST(LspServer, AnalysisFailureIsShownOnce) {
    Session s;
    s.start();
    // A single line of 1,100,000 characters exceeds the line limit, which the message below
    // reports.
    s.open("main.lsp", "(setq a \"" + std::string(1100000, 'x') + "\")\n");
    auto shown = [&] {
        std::vector<std::string> messages;
        for (const json& m : s.sent)
            if (m.value("method", "") == "window/showMessage") messages.push_back(m["params"]["message"]);
        return messages;
    };
    s.server.analyze();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].find("main.lsp: a line longer than"), std::string::npos) << shown()[0];
    // The second analysis meets the same failure but adds no second showMessage, because the
    // failure is told once while it lasts.
    s.server.analyze();
    EXPECT_EQ(shown().size(), 1u);
}

TEST(LspServer, Navigation) {
    Session s;
    s.start();
    s.open("main.lsp", mirntest::readFile(fixture() + "/main.lsp"));
    s.open("util.lsp", mirntest::readFile(fixture() + "/util.lsp"));
    s.server.analyze();
    auto at = [](const std::string& name, int line, int character) {
        return json{{"textDocument", {{"uri", uri(name)}}},
                    {"position", {{"line", line}, {"character", character}}}};
    };
    // A user function: its DEFUN in the other file; a local: its declaration.
    json def = s.request(10, "textDocument/definition", at("main.lsp", 1, 5))["result"];
    EXPECT_EQ(def["uri"], uri("util.lsp"));
    EXPECT_EQ(def["range"]["start"]["line"], 0);
    def = s.request(11, "textDocument/definition", at("util.lsp", 1, 9))["result"];
    EXPECT_EQ(def["uri"], uri("util.lsp"));
    EXPECT_EQ(def["range"]["start"]["line"], 0);
    EXPECT_TRUE(s.request(12, "textDocument/definition", at("main.lsp", 0, 0))["result"].is_null());

    json refs = s.request(13, "textDocument/references", at("util.lsp", 0, 9))["result"];
    // A set makes the check independent of the order in which references come back, and it merges
    // duplicates.
    std::set<std::pair<std::string, int>> places;
    for (const json& r : refs) places.emplace(r["uri"], r["range"]["start"]["line"]);
    EXPECT_EQ(places, (std::set<std::pair<std::string, int>>{{uri("util.lsp"), 0}, {uri("main.lsp"), 1}}));

    json symbols = s.request(14, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri("main.lsp")}}}})["result"];
    ASSERT_EQ(symbols.size(), 1u) << symbols;
    EXPECT_EQ(symbols[0]["name"], "c:main");
    EXPECT_EQ(symbols[0]["range"]["start"]["line"], 0);
    EXPECT_EQ(symbols[0]["range"]["end"]["line"], 4);

    const std::string hover = s.request(15, "textDocument/hover", at("util.lsp", 0, 9))["result"]["contents"]["value"];
    EXPECT_NE(hover.find("Callers: c:main"), std::string::npos) << hover;
    EXPECT_NE(hover.find("defined in util.lsp line 1"), std::string::npos) << hover;
    const std::string local = s.request(16, "textDocument/hover", at("util.lsp", 1, 9))["result"]["contents"]["value"];
    EXPECT_NE(local.find("declared by draw-box line 1"), std::string::npos) << local;
    EXPECT_NE(local.find("set 2"), std::string::npos) << local;

    // The uppercase query finds draw-box, so workspace symbol search ignores case.
    json found = s.request(17, "workspace/symbol", {{"query", "DRAW"}})["result"];
    ASSERT_EQ(found.size(), 1u) << found;
    EXPECT_EQ(found[0]["name"], "draw-box");
}

TEST(LspServer, NestedDefunsNestAsDocumentSymbols) {
    Session s;
    s.start();
    s.open("main.lsp", "(defun outer ()\n  (defun inner () 1)\n  (inner)\n)\n(defun next () 2)\n");
    s.server.analyze();
    json symbols = s.request(2, "textDocument/documentSymbol", {{"textDocument", {{"uri", uri("main.lsp")}}}})["result"];
    // inner is not listed at top level. It appears only as the child of outer, and next stays a
    // second top-level symbol.
    ASSERT_EQ(symbols.size(), 2u) << symbols;
    EXPECT_EQ(symbols[0]["name"], "outer");
    ASSERT_EQ(symbols[0]["children"].size(), 1u);
    EXPECT_EQ(symbols[0]["children"][0]["name"], "inner");
    EXPECT_EQ(symbols[1]["name"], "next");
}

// ---- The whole program over a pipe --------------------------------------------------------

std::string framed(const json& m) { return mirn::lsp::frame(m.dump()); }

// Runs `mirn lsp --stdio` with the parts written to its input in turn, each followed by its
// pause (in seconds).
std::vector<json> runServer(const std::vector<std::string>& parts, const std::vector<double>& pauses,
                            int& exitCode) {
    // The random seed and the test name make the folder unique to this run and this test.
    const fs::path dir = fs::temp_directory_path() / ("mirn-lsp-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The braces group every cat and sleep into one command whose output is the server's standard
    // input. The pauses therefore space out the parts, and the input closes only after the last
    // part.
    std::string script = "{ ";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string file = (dir / ("part" + std::to_string(i))).string();
        mirntest::writeFile(file, parts[i]);
        script += "cat '" + file + "'; sleep " + std::to_string(pauses[i]) + "; ";
    }
    script += "} | '" + mirntest::binDir() + "/mirn' lsp --stdio";
    // The run is allowed 120 seconds. Only the server's standard output is parsed into frames.
    const mirntest::RunResult r = mirntest::runProgram("/bin/sh", {"-c", script}, {{"ACAD", "\x01"}}, "", 120);
    fs::remove_all(dir);
    exitCode = r.exitCode;
    return framesOf(r.out);
}

// A request carries an id and gets an answer. note() builds a notification, which has no id.
json message(int id, const std::string& method, json params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}};
}
json note(const std::string& method, json params = json::object()) {
    return {{"jsonrpc", "2.0"}, {"method", method}, {"params", params}};
}
std::string startText() {
    return framed(message(1, "initialize", {{"rootUri", "file://" + fixture()}})) + framed(note("initialized"));
}
// shutdown before exit is what makes the server exit with 0.
std::string endText() { return framed(message(99, "shutdown")) + framed(note("exit")); }

// A burst of 100 edits, each sent a few milliseconds after the one before: one analysis, of
// the last text, and no diagnostics for any earlier version.
TEST(LspProgram, BurstOfChangesIsAnalyzedOnce) {
    // The document is opened at version 0 with a call to undefined-thing, which the burst
    // replaces.
    std::string burst = startText() +
                        framed(note("textDocument/didOpen",
                                    {{"textDocument", {{"uri", uri("main.lsp")}, {"languageId", "autolisp"}, {"version", 0}, {"text", "(defun c:main () (undefined-thing))\n"}}}}));
    std::vector<std::string> parts{burst};
    // Each change replaces the whole text with a call to f<v>. A diagnostic therefore names the
    // version it came from.
    for (int v = 1; v <= 100; ++v)
        parts.push_back(framed(note("textDocument/didChange",
                                    {{"textDocument", {{"uri", uri("main.lsp")}, {"version", v}}},
                                     {"contentChanges", {{{"text", "(defun c:main () (f" + std::to_string(v) + "))\n"}}}}})));
    // Edits 5 ms apart, then time for the analysis before shutting down.
    std::vector<double> pauses(parts.size(), 0.005);
    // The pauses line up with parts: 5 ms after the open and after each change. After change 100
    // comes a 2-second wait, which gives the single analysis time to run.
    pauses.back() = 2.0;
    parts.push_back(endText());
    pauses.push_back(0);
    int exitCode = -1;
    const std::vector<json> out = runServer(parts, pauses, exitCode);
    EXPECT_EQ(exitCode, 0);
    int analyses = 0;
    std::vector<json> diagnostics;
    for (const json& m : out) {
        const std::string method = m.value("method", "");
        // rfind(prefix, 0) == 0 tests that the message starts with "analyzed". Each such log marks
        // one finished analysis.
        if (method == "window/logMessage" && m["params"]["message"].get<std::string>().rfind("analyzed", 0) == 0) ++analyses;
        if (method == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri("main.lsp"))
            diagnostics.push_back(m["params"]);
    }
    EXPECT_EQ(analyses, 1);
    ASSERT_EQ(diagnostics.size(), 1u);
    // The only publish comes from version 100, the last text, so no earlier version was analyzed.
    EXPECT_EQ(diagnostics[0]["version"], 100);
    EXPECT_EQ(diagnostics[0]["diagnostics"][0]["message"], "function `f100` is not defined");
}

// A 5 MB document opened, then changed in its last line; framing, malformed JSON and an
// unknown method among the messages leave the server answering.
TEST(LspProgram, LargeDocumentAndBadMessages) {
    std::string big;
    // Lines are appended until the text reaches at least 5 MiB, and each line ends with '\n'.
    for (int i = 0; big.size() < 5 * 1024 * 1024; ++i)
        big += "(defun f" + std::to_string(i) + " (a / b) (setq b (+ a 1)) (princ b))\n";
    big += "(defun c:last () (missing-fn))\n";
    // The text ends with '\n', so it has `lines` full lines numbered 0 to lines - 1. The c:last
    // line is number lines - 1.
    const int lines = static_cast<int>(std::count(big.begin(), big.end(), '\n'));
    // "{oops" is exactly 5 bytes of bad JSON, which gives -32700. "no/such" is an unknown method,
    // which gives -32601.
    std::string first = startText() + "Content-Length: 5\r\n\r\n{oops" + framed(message(2, "no/such")) +
                        framed(note("textDocument/didOpen",
                                    {{"textDocument", {{"uri", uri("big.lsp")}, {"languageId", "autolisp"}, {"version", 1}, {"text", big}}}})) +
                        framed(note("textDocument/didChange",
                                    {{"textDocument", {{"uri", uri("big.lsp")}, {"version", 2}}},
                                     {"contentChanges", {{{"range", {{"start", {{"line", lines - 1}, {"character", 18}}},
                                                                     {"end", {{"line", lines - 1}, {"character", 28}}}}},
                                                          {"text", "other-fn"}}}}}));
    int exitCode = -1;
    // The 3-second wait after the first part gives the large analysis time to finish before
    // shutdown.
    const std::vector<json> out = runServer({first, endText()}, {3.0, 0}, exitCode);
    EXPECT_EQ(exitCode, 0);
    std::vector<int> errors;
    json diagnostics;
    for (const json& m : out) {
        if (m.contains("error")) errors.push_back(m["error"]["code"]);
        if (m.value("method", "") == "textDocument/publishDiagnostics" && m["params"]["uri"] == uri("big.lsp"))
            diagnostics = m["params"];
    }
    // Exactly these two errors come back, in this order. The large document and the valid change
    // cause none.
    EXPECT_EQ(errors, (std::vector<int>{-32700, -32601}));
    ASSERT_FALSE(diagnostics.is_null());
    EXPECT_EQ(diagnostics["version"], 2);
    ASSERT_EQ(diagnostics["diagnostics"].size(), 1u) << diagnostics.dump().substr(0, 400);
    EXPECT_EQ(diagnostics["diagnostics"][0]["message"], "function `other-fn` is not defined");
    EXPECT_EQ(diagnostics["diagnostics"][0]["range"]["start"]["line"], lines - 1);
}

}  // namespace

namespace {

// ---- A real editor as the client --------------------------------------------------------------

// Headless Neovim attaches `mirn lsp` to a copy of the two-file project, opens main.lsp and
// reports from inside the editor: the diagnostics, the document symbols, the diagnostics after
// an edit that fixes the fault, and where go-to-definition on a call lands.
TEST(LspEditor, NeovimSeesDiagnosticsSymbolsAndDefinitions) {
    const std::string nvim = "/usr/bin/nvim";
    if (!mirntest::fileExists(nvim)) GTEST_SKIP() << "neovim not installed (scripts/install-deps.sh)";
    const fs::path dir = fs::temp_directory_path() / ("mirn-lsp-nvim-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    fs::create_directories(dir / "project");
    // The editor works on copies, so nothing it does touches the fixture files.
    for (const char* f : {"main.lsp", "util.lsp"}) fs::copy_file(fixture() + "/" + f, dir / "project" / f);
    const std::string result = (dir / "result.txt").string();
    // The environment gives neovim.lua the project root, the server binary and the result path.
    // HOME and XDG_STATE_HOME point into the temporary folder so the editor's own files land
    // there.
    const mirntest::RunResult r = mirntest::runProgram(
        nvim, {"--headless", "--clean", "-n", "-c", "luafile " + fixture() + "/neovim.lua"},
        {{"MIRN_ROOT", (dir / "project").string()}, {"MIRN", mirntest::binDir() + "/mirn"},
         {"MIRN_RESULT", result}, {"ACAD", "\x01"}, {"HOME", dir.string()}, {"XDG_STATE_HOME", dir.string()}},
        dir.string(), 120);
    // The result is read before the folder is removed, since the file lives inside it.
    const std::string seen = mirntest::readFile(result);
    fs::remove_all(dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(seen,
              "diagnostic 3 mirn function `undefined-thing` is not defined\n"
              "symbol c:main 1-4\n"
              "diagnostics after the fix 0\n"
              "definition util.lsp 1\n");
}

}  // namespace

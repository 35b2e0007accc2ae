#include "mirn/lsp/lsp.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

#include "mirn/lsp/framing.h"
#include "mirn/lsp/server.h"

namespace mirn::lsp {

namespace {

constexpr std::string_view kHelp =
    "Usage: mirn lsp [--stdio]\n"
    "A language server for AutoLISP over standard input and output: MIRN's warnings as you\n"
    "type, definitions, references, symbols and hover. The workspace folder's .lsp files and\n"
    "the files they include form the program, with the folder's .mirn settings.\n";

// What the reading thread hands over: message bodies and bad headers, in order, and the end
// of the input.
struct Inbox {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::optional<std::string>> messages;   // nothing: a bad header
    bool ended = false;
    std::atomic<bool> changeWaiting{false};
};

// A read of standard input waits until its count is complete: the header is read a byte at a
// time (from the stream's buffer), a body whole, so that no read waits for a message the
// client has not sent yet.
void readInput(Inbox& inbox) {
    FrameReader reader;
    std::vector<char> block;
    for (;;) {
        block.resize(std::max<size_t>(reader.missing(), 1));
        const size_t n = std::fread(block.data(), 1, block.size(), stdin);
        if (n > 0) reader.feed(std::string_view(block.data(), n));
        std::string body;
        for (FrameReader::Status s; (s = reader.next(body)) != FrameReader::Status::NeedMore;) {
            std::lock_guard lock(inbox.mutex);
            if (s == FrameReader::Status::Message) {
                if (Server::changesProgram(body)) inbox.changeWaiting = true;
                inbox.messages.emplace_back(std::move(body));
            } else {
                inbox.messages.emplace_back(std::nullopt);
            }
            inbox.arrived.notify_one();
        }
        if (n == 0) break;
    }
    std::lock_guard lock(inbox.mutex);
    inbox.ended = true;
    inbox.arrived.notify_one();
}

void write(const json& message) {
    const std::string out = frame(message.dump(-1, ' ', false, json::error_handler_t::replace));
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

}  // namespace

int runLsp(std::span<const std::string> args) {
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            std::cout << kHelp;
            return 0;
        }
        if (a != "--stdio") {
            std::cerr << "mirn lsp: unknown option '" << a << "'\nTry 'mirn lsp --help'.\n";
            return 2;
        }
    }
    Server server(write);
    // The reader may be blocked in a read when the server exits: it ends with the process.
    auto inbox = std::make_shared<Inbox>();
    std::thread([inbox] { readInput(*inbox); }).detach();
    for (;;) {
        std::vector<std::optional<std::string>> batch;
        bool ended = false;
        {
            std::unique_lock lock(inbox->mutex);
            auto waiting = [&] { return !inbox->messages.empty() || inbox->ended; };
            if (auto due = server.analysisDue())
                inbox->arrived.wait_until(lock, *due, waiting);
            else
                inbox->arrived.wait(lock, waiting);
            batch.assign(std::make_move_iterator(inbox->messages.begin()),
                         std::make_move_iterator(inbox->messages.end()));
            inbox->messages.clear();
            ended = inbox->ended;
            inbox->changeWaiting = false;
        }
        server.receiveAll(batch);
        if (server.exited()) return server.exitCode();
        if (ended && batch.empty()) return 1;   // the client went away without exit
        if (auto due = server.analysisDue(); due && *due <= Clock::now())
            server.analyze([&] { return inbox->changeWaiting.load(); });
    }
}

}  // namespace mirn::lsp

// The language server: the protocol's messages in, answers and notifications out, the
// workspace's program analyzed again a little after the editor stops changing it.
// Single-threaded: the caller hands it messages and runs the analysis when it is due.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "mirn/program.h"

namespace mirn::lsp {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

// The protocol's error codes.
enum class ErrorCode : int {
    ParseError = -32700,
    InvalidRequest = -32600,
    MethodNotFound = -32601,
    InvalidParams = -32602,
    ServerNotInitialized = -32002,
    RequestCancelled = -32800,
};

// An open editor document.
struct Document {
    std::string path;   // absolute, normal
    std::string text;   // UTF-8
    int64_t version = 0;
};

class Server {
public:
    using Send = std::function<void(const json&)>;
    explicit Server(Send send, std::chrono::milliseconds debounce = std::chrono::milliseconds(200));

    // One message body; a cancelled request (by id) is answered as cancelled.
    void receive(const std::string& body, const std::set<std::string>& cancelled = {});
    // The messages that arrived together, in order (nothing: a header that could not be
    // read); a request that a later one of them cancels is answered as cancelled. Stops
    // after exit.
    void receiveAll(const std::vector<std::optional<std::string>>& messages);
    // A frame whose header could not be read.
    void badFrame();
    // The id of a $/cancelRequest body, as its JSON text; "" for any other message.
    static std::string cancelledId(const std::string& body);
    // True for the messages that change the program (a newer analysis is then needed).
    static bool changesProgram(const std::string& body);

    // When the program is to be analyzed next; nothing when it is up to date.
    std::optional<Clock::time_point> analysisDue() const { return due_; }
    // Analyzes the program now; interrupted() is asked during the run, and true drops it.
    void analyze(const std::function<bool()>& interrupted = {});

    bool exited() const { return exited_; }
    // 0 after shutdown then exit, 1 for an exit without shutdown.
    int exitCode() const { return shutdown_ ? 0 : 1; }
    int analysesRun() const { return analysesRun_; }

private:
    void request(const json& id, const std::string& method, const json& params);
    void notification(const std::string& method, const json& params);
    void reply(const json& id, json result);
    void error(const json& id, ErrorCode code, const std::string& message);
    void notify(const std::string& method, json params);

    json initialize(const json& params);
    void open(const json& params);
    void change(const json& params);
    void close(const json& params);
    void schedule();
    // The workspace's settings (its .mirn), error set when the project file is in error.
    Settings projectSettings(std::string& error) const;
    // The program: the workspace's .lsp files and the open documents, whose texts go into
    // buffers.
    std::vector<std::string> programFiles(Buffers& buffers);
    // Takes an analysis as the one navigation answers from.
    void adopt(std::unique_ptr<ProgramCheck> check);
    void publish();
    void sendDiagnostics(const std::string& uri, json list);

    json definition(const json& params) const;
    json references(const json& params) const;
    json documentSymbols(const json& params) const;
    json hover(const json& params) const;
    json workspaceSymbols(const json& params) const;

    // The symbol under a position of a document, as written; "" when there is none.
    std::string wordAt(const json& params) const;
    std::string pathOf(size_t fileIndex) const;
    std::string uriFor(const std::string& path) const;
    std::string fileName(const analyzer::SourceFileEntry* file) const;   // as on the disk
    json location(const analyzer::SourceFileEntry* file, int32_t line) const;
    // For an unset-in-scope warning: where the functions calling the one that reads the
    // symbol stand.
    json callersOfReader(size_t fileIndex, const Diagnostic& d) const;
    // The symbol records of an upper-cased name.
    std::vector<const analyzer::SymbolRecord*> symbolsNamed(const std::string& upper) const;

    Send send_;
    std::chrono::milliseconds debounce_;
    bool initialized_ = false, shutdown_ = false, exited_ = false;
    std::string root_;                              // the workspace folder
    std::optional<std::vector<std::string>> workspaceFiles_;   // its .lsp files, once listed
    std::map<std::string, Document> documents_;     // by URI
    std::optional<Clock::time_point> due_;
    int analysesRun_ = 0;
    std::unique_ptr<ProgramCheck> check_;           // the last complete analysis
    std::vector<std::string> absolutePaths_;        // by file index of check_
    std::map<std::string, std::string> published_;  // diagnostics by URI, as last sent
    std::string failureShown_;                      // the analysis failure told last
    // The DEFUN or LAMBDA of each function record of check_.
    std::map<const analyzer::FunctionRecord*, const analyzer::HierarchyEntry*> definedAt_;
    // The symbol records of check_ by upper-cased name.
    std::unordered_map<std::string_view, std::vector<const analyzer::SymbolRecord*>> symbolsByName_;
};

// The path of a file URI; nothing for another scheme.
std::optional<std::string> pathOfUri(std::string_view uri);

}  // namespace mirn::lsp

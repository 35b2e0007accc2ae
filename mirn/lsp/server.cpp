/*
 * Turns protocol messages into server state and replies, and runs the analysis behind them.
 * receiveAll first screens a batch for cancellations and then dispatches each body to request or
 * notification. Opening, changing, closing and saving documents each move the analysis deadline
 * due_ later. Once the caller sees that deadline pass, analyze checks the workspace files together
 * with the open buffers. It then adopts the result into the name and definition indexes that
 * navigation reads, and publishes each file's diagnostics only where they changed. Requests are
 * refused before initialize and after shutdown, and exit ends the session at any time.
 */
#include "mirn/lsp/server.h"

#include <algorithm>
#include <filesystem>

#include "common/product.h"
#include "mirn/documents.h"
#include "mirn/messages.h"
#include "mirn/lsp/protocol.h"
#include "mirn/settings.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/paths.h"
#include "platform/textcode.h"

namespace mirn::lsp {

namespace fs = std::filesystem;

namespace {

// Normalized so that paths compare equal to those from pathOfUri; when making the path absolute
// fails, it is returned as given.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    const fs::path abs = fs::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

// A host that never shows anything and stops the run when asked to.
class InterruptibleHost : public analyzer::SilentHost {
public:
    // Keeps a reference to the function, so the host must not outlive it; analyze keeps both on
    // its stack. An empty function never interrupts.
    explicit InterruptibleHost(const std::function<bool()>& interrupted)
        : interrupted_(interrupted) {
        escStride_ = 4096;
    }
    bool escPressed() override { return interrupted_ && interrupted_(); }

private:
    const std::function<bool()>& interrupted_;
};

}  // namespace

std::optional<std::string> pathOfUri(std::string_view uri) {
    constexpr std::string_view scheme = "file://";
    if (uri.substr(0, scheme.size()) != scheme) return std::nullopt;
    uri.remove_prefix(scheme.size());
    if (uri.empty() || uri.front() != '/') {   // file://host/path: the local host only
        const size_t slash = uri.find('/');
        if (slash == std::string_view::npos || uri.substr(0, slash) != "localhost")
            return std::nullopt;
        uri.remove_prefix(slash);
    }
    std::string path;
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
            path.push_back(static_cast<char>(std::stoi(std::string(uri.substr(i + 1, 2)), nullptr, 16)));
            i += 2;
        } else {
            path.push_back(uri[i]);
        }
    }
    return fs::path(path).lexically_normal().string();
}

Server::Server(Send send, std::chrono::milliseconds debounce)
    : send_(std::move(send)), debounce_(debounce) {}

// ---- Messages ------------------------------------------------------------------------------

std::string Server::cancelledId(const std::string& body) {
    if (body.find("$/cancelRequest") == std::string::npos) return {};
    const json m = json::parse(body, nullptr, false);
    if (m.is_discarded() || text(m, "method") != "$/cancelRequest") return {};
    const json& id = member(member(m, "params"), "id");
    return id.is_null() ? std::string() : id.dump();
}

// Looks only for the quoted method names in the text, without parsing, because the reading thread
// calls it for every body.
bool Server::changesProgram(const std::string& body) {
    for (const char* method : {"\"textDocument/didChange\"", "\"textDocument/didOpen\"",
                               "\"textDocument/didClose\"", "\"textDocument/didSave\""})
        if (body.find(method) != std::string::npos) return true;
    return false;
}

// Cancellations are collected from the whole batch first, so a request is still refused when its
// cancel comes later in the same batch. Messages after an exit are not handled.
void Server::receiveAll(const std::vector<std::optional<std::string>>& messages) {
    std::set<std::string> cancelled;
    for (const auto& m : messages)
        if (m)
            if (std::string id = cancelledId(*m); !id.empty()) cancelled.insert(id);
    for (const auto& m : messages) {
        if (m)
            receive(*m, cancelled);
        else
            badFrame();
        if (exited_) return;
    }
}

void Server::badFrame() { error(nullptr, ErrorCode::ParseError, "message header without Content-Length"); }

// Checks run in order: JSON, then the method, then notification versus request, then the id's
// type, then cancellation.
void Server::receive(const std::string& body, const std::set<std::string>& cancelled) {
    const json m = json::parse(body, nullptr, false);
    if (m.is_discarded()) return error(nullptr, ErrorCode::ParseError, "message is not JSON");
    const json* method = field(m, "method");
    const json* id = field(m, "id");
    if (method == nullptr || !method->is_string()) {
        // A response to a request of ours (none are sent) is left alone.
        if (id != nullptr && (field(m, "result") != nullptr || field(m, "error") != nullptr)) return;
        return error(id != nullptr ? *id : json(), ErrorCode::InvalidRequest, "not a request");
    }
    const std::string name = method->get<std::string>();
    const json& params = member(m, "params");
    if (id == nullptr) return notification(name, params);
    // Any other id type gets the error with a null id, since it cannot be echoed back.
    if (!id->is_number_integer() && !id->is_string())
        return error(nullptr, ErrorCode::InvalidRequest, "request id must be a number or a string");
    if (cancelled.count(id->dump()) > 0)
        return error(*id, ErrorCode::RequestCancelled, "request cancelled");
    request(*id, name, params);
}

// Every request fails after shutdown. Initialize is allowed once, and every other request needs it
// first. Shutdown also drops any pending analysis.
void Server::request(const json& id, const std::string& method, const json& params) {
    if (shutdown_) return error(id, ErrorCode::InvalidRequest, "the server is shut down");
    if (method == "initialize") {
        if (initialized_) return error(id, ErrorCode::InvalidRequest, "already initialized");
        return reply(id, initialize(params));
    }
    if (!initialized_) return error(id, ErrorCode::ServerNotInitialized, "not initialized");
    if (method == "shutdown") {
        shutdown_ = true;
        due_.reset();
        return reply(id, nullptr);
    }
    if (method == "textDocument/definition") return reply(id, definition(params));
    if (method == "textDocument/references") return reply(id, references(params));
    if (method == "textDocument/documentSymbol") return reply(id, documentSymbols(params));
    if (method == "textDocument/hover") return reply(id, hover(params));
    if (method == "workspace/symbol") return reply(id, workspaceSymbols(params));
    error(id, ErrorCode::MethodNotFound, "unknown method " + method);
}

// Exit is honoured in any state. All other notifications are ignored before initialize and after
// shutdown. A save or a change of watched files also forgets the workspace listing, so
// programFiles lists the folder again.
void Server::notification(const std::string& method, const json& params) {
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (!initialized_ || shutdown_) return;
    if (method == "initialized") return schedule();
    if (method == "textDocument/didOpen") return open(params);
    if (method == "textDocument/didChange") return change(params);
    if (method == "textDocument/didClose") return close(params);
    if (method == "textDocument/didSave" || method == "workspace/didChangeWatchedFiles") {
        workspaceFiles_.reset();
        return schedule();
    }
    // Other notifications ($/setTrace, $/cancelRequest of an answered request...) need
    // nothing.
}

void Server::reply(const json& id, json result) {
    send_({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::error(const json& id, ErrorCode code, const std::string& message) {
    send_({{"jsonrpc", "2.0"},
           {"id", id},
           {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

void Server::notify(const std::string& method, json params) {
    send_({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

// The root comes from the first workspace folder, else rootUri, else rootPath taken as given. A
// change kind of 2 asks for incremental edits, which change applies by range.
json Server::initialize(const json& params) {
    initialized_ = true;
    std::optional<std::string> root;
    const json& folders = member(params, "workspaceFolders");
    if (folders.is_array() && !folders.empty()) root = pathOfUri(text(folders.front(), "uri"));
    if (!root) root = pathOfUri(text(params, "rootUri"));
    if (!root && !text(params, "rootPath").empty()) root = text(params, "rootPath");
    root_ = root.value_or("");
    return {{"capabilities",
             {{"textDocumentSync", {{"openClose", true}, {"change", 2}, {"save", true}}},
              {"definitionProvider", true},
              {"referencesProvider", true},
              {"documentSymbolProvider", true},
              {"hoverProvider", true},
              {"workspaceSymbolProvider", true}}},
            {"serverInfo", {{"name", "mirn"}, {"version", std::string(product::kVersionLine.substr(8))}}}};
}

// ---- Documents -----------------------------------------------------------------------------

void Server::open(const json& params) {
    // Documents are keyed by URI, and URIs that are not files are ignored. Opening the same URI
    // again replaces its text and version.
    const json& doc = member(params, "textDocument");
    const std::string uri = text(doc, "uri");
    auto path = pathOfUri(uri);
    if (!path) return;
    documents_[uri] = {*path, text(doc, "text"), number(doc, "version")};
    schedule();
}

// Changes apply in order, each to the text the one before it left. A change without a range
// replaces the whole text. An end before its start collapses to the start, so the edit becomes an
// insertion. Without a version in the message, the version goes up by one.
void Server::change(const json& params) {
    const json& doc = member(params, "textDocument");
    auto it = documents_.find(text(doc, "uri"));
    if (it == documents_.end()) return;
    Document& d = it->second;
    const json& changes = member(params, "contentChanges");
    if (!changes.is_array()) return;
    for (const json& c : changes) {
        const json* range = field(c, "range");
        if (range == nullptr) {
            d.text = text(c, "text");
            continue;
        }
        const size_t from = offsetOf(d.text, member(*range, "start"));
        const size_t to = std::max(from, offsetOf(d.text, member(*range, "end")));
        d.text.replace(from, to - from, text(c, "text"));
    }
    d.version = number(doc, "version", d.version + 1);
    schedule();
}

void Server::close(const json& params) {
    documents_.erase(text(member(params, "textDocument"), "uri"));
    schedule();
}

// Each call moves the deadline later, so a burst of edits leads to one analysis, debounce_ after
// the last edit.
void Server::schedule() { due_ = Clock::now() + debounce_; }

// ---- Analysis ------------------------------------------------------------------------------

Settings Server::projectSettings(std::string& error) const {
    // The include path comes from the ACAD environment variable. A project file found from the
    // root may add to it, and its error text is handed back while the settings are still returned.
    Settings settings;
    settings.includePath = splitFolders(plat::getEnv("ACAD"));
    if (!root_.empty())
        if (std::string file = findProjectFile(root_); !file.empty())
            error = readProjectFile(file, settings);
    return settings;
}

// Open documents' text goes into buffers keyed by path, so the check reads the editor's text
// instead of the disk. Workspace files come first and are listed once; then come open documents
// from outside the workspace, in URI order.
std::vector<std::string> Server::programFiles(Buffers& buffers) {
    // The folder is listed again only after a save or a change of files on disk, not for
    // every edit.
    if (!workspaceFiles_) {
        workspaceFiles_.emplace();
        if (!root_.empty())
            for (const std::string& f : collectFiles(std::vector<std::string>{root_}).files)
                workspaceFiles_->push_back(absolutePath(f));
    }
    std::vector<std::string> files;
    std::set<std::string> taken;
    for (const std::string& f : *workspaceFiles_)
        if (taken.insert(f).second) files.push_back(f);
    for (const auto& [uri, d] : documents_) {
        buffers[d.path] = d.text;
        if (taken.insert(d.path).second) files.push_back(d.path);   // outside the workspace
    }
    return files;
}

// The indexes are rebuilt from scratch for the new result. Symbols that are merged away, reserved
// only or unnamed are left out. definedAt_ keeps the first hierarchy entry of each function.
// absolutePaths_ follows the order of check_->paths, so a file index selects its path in pathOf.
void Server::adopt(std::unique_ptr<ProgramCheck> check) {
    check_ = std::move(check);
    definedAt_.clear();
    symbolsByName_.clear();
    for (const analyzer::SymbolRecord* sym : check_->result.symbols())
        if (!sym->mergedAway && !sym->reservedOnly && sym->upper != nullptr)
            symbolsByName_[*sym->upper].push_back(sym);
    for (const analyzer::HierarchyEntry& e : check_->result.tables().fileHierarchy)
        if (e.function != nullptr) definedAt_.emplace(e.function, &e);
    absolutePaths_.clear();
    for (const std::string& p : check_->paths) absolutePaths_.push_back(absolutePath(p));
}

// An aborted run keeps the previous result and sets a new deadline. A run that finished is adopted
// even if a change arrived at its end, so navigation can use it; only its diagnostics are held
// back for the next run.
void Server::analyze(const std::function<bool()>& interrupted) {
    due_.reset();
    std::string settingsError;
    const Settings settings = projectSettings(settingsError);
    Buffers buffers;
    const std::vector<std::string> files = programFiles(buffers);
    InterruptibleHost host(interrupted);
    const auto start = Clock::now();
    auto check = std::make_unique<ProgramCheck>(checkProgram(settings, files, host, &buffers));
    ++analysesRun_;
    // A newer change is waiting: that is what to analyze, and these diagnostics would be stale.
    auto leave = [&](const char* what) {
        due_ = Clock::now() + debounce_;
        notify("window/logMessage", {{"type", 4}, {"message", std::string(what) + " left for a newer change"}});
    };
    if (check->result.failure() == analyzer::FailKind::UserAbort) return leave("analysis");
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    adopt(std::move(check));
    // A project file in error, or a failure that cut the analysis short (an unreadable file),
    // is told once.
    std::string failure = settingsError;
    if (failure.empty() && !check_->failure.empty())
        failure = check_->failurePath + ": " + check_->failure;
    // A failure is shown only when it differs from the last one shown. When the failure clears,
    // the record clears too, so the same failure appearing again is shown again.
    if (failure != failureShown_ && !failure.empty())
        notify("window/showMessage", {{"type", 2}, {"message", "mirn: " + failure}});
    failureShown_ = failure;
    // A change that came as the run ended: navigation may use the result, the editor waits for
    // the next one's diagnostics.
    if (interrupted && interrupted()) return leave("diagnostics");
    publish();
    // After the diagnostics, so that a client (and the benchmark) sees the run complete.
    notify("window/logMessage", {{"type", 4},
                                 {"message", "analyzed " + std::to_string(check_->paths.size()) +
                                                 " files in " + std::to_string(ms.count()) + " ms"}});
}

// Indexes the paths of the last adopted analysis.
std::string Server::pathOf(size_t fileIndex) const { return absolutePaths_[fileIndex]; }

// Searches the open documents one by one; any other path gets a URI built from the path.
std::string Server::uriFor(const std::string& path) const {
    for (const auto& [uri, d] : documents_)   // open documents keep the editor's URI
        if (d.path == path) return uri;
    return uriOf(path);
}

// Only open documents have a version to report.
void Server::sendDiagnostics(const std::string& uri, json list) {
    json params{{"uri", uri}, {"diagnostics", std::move(list)}};
    if (auto d = documents_.find(uri); d != documents_.end()) params["version"] = d->second.version;
    notify("textDocument/publishDiagnostics", std::move(params));
}

// Relies on the diagnostics arriving grouped by file. Files with no warnings get a list only if
// one was published for them before.
void Server::publish() {
    std::map<std::string, size_t> indexByPath;
    for (size_t i = 0; i < check_->paths.size(); ++i) indexByPath.emplace(check_->paths[i], i);
    // The warnings come file by file (the report's order): each file's list is made, sent
    // when it differs from the one sent before, and kept only as text to compare with.
    std::map<std::string, std::string> now;
    auto finish = [&](const std::string& uri, json list) {
        std::string text = list.dump(-1, ' ', false, json::error_handler_t::replace);
        auto old = published_.find(uri);
        if (old == published_.end() || old->second != text) sendDiagnostics(uri, std::move(list));
        now[uri] = std::move(text);
    };
    std::string uri;
    json list = json::array();
    for (const Diagnostic& d : check_->diagnostics) {
        const size_t file = indexByPath[d.path];
        json diag{{"range", lineRange(d.line)},
                  {"severity", breaksProgram(d.kind) ? 1 : 2},
                  {"source", "mirn"},
                  {"code", kindInfo(d.kind).shortName},
                  {"message", warningMessage(d.kind, d.name)}};
        if (d.kind == WarningKind::UnsetInScope)
            if (json related = callersOfReader(file, d); !related.empty())
                diag["relatedInformation"] = std::move(related);
        if (std::string u = uriFor(pathOf(file)); u != uri) {
            if (!uri.empty()) finish(uri, std::move(list));
            uri = std::move(u);
            list = json::array();
        }
        list.push_back(std::move(diag));
    }
    if (!uri.empty()) finish(uri, std::move(list));
    // Files that had diagnostics before and have none now get an empty list, which clears the
    // editor's markers.
    for (const auto& [gone, text] : published_)
        if (now.count(gone) == 0) sendDiagnostics(gone, json::array());
    published_ = std::move(now);
}

}  // namespace mirn::lsp

/*
 * Reads JSON request lines, runs the git operations they ask for and writes JSON lines back. run
 * collects a line and handleLine checks it; control requests are answered there, the others pass
 * through dispatch into m_queue, where a pool thread in workerLoop takes them to runRequest, which
 * replies with the result or the thrown failure. m_stateMutex guards the queue, the map of running
 * ids, the configuration and the stop flag. m_outputMutex guards stdout and may be taken while the
 * state mutex is held, so writeLine must not take the state mutex.
 */
#include "quorl_git/engine_server.h"

#include <git2.h>

#include <unistd.h>

#include <chrono>

namespace quorl::git_engine {

namespace {

constexpr const char* kEngineVersion = "quorl-git 0.1.0";
constexpr auto kProgressInterval = std::chrono::milliseconds(100);

// A missing member and one of the wrong type both give nullopt, so a caller that requires the text
// reports both cases with the same failure.
std::optional<std::string> textMember(const Json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

} // namespace

Json helloLine()
{
    int major = 0, minor = 0, rev = 0;
    git_libgit2_version(&major, &minor, &rev);
    return Json{{"event", "hello"},
                {"protocol", 1},
                {"engine", kEngineVersion},
                {"libgit2",
                 std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(rev)},
                {"features", Json::array({"cancel", "progress", "ssh", "https", "file"})},
                {"pid", ::getpid()}};
}

EngineServer::EngineServer(unsigned workers)
{
    for (unsigned i = 0; i < workers; ++i)
        m_workers.emplace_back([this] { workerLoop(); });
}

// Joining lets the workers drain the queue first, because workerLoop returns only once the queue
// is empty. The flag is set under the lock so that a worker about to sleep cannot miss the
// wake-up.
EngineServer::~EngineServer()
{
    {
        std::lock_guard lock(m_stateMutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers)
        worker.join();
}

void EngineServer::writeLine(const Json& line)
{
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
    // JSON escapes newlines inside strings, so the one added below is the only line break in the
    // output.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    std::lock_guard lock(m_outputMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void EngineServer::reply(std::int64_t id, Json result)
{
    writeLine(Json{{"id", id}, {"ok", true}, {"result", std::move(result)}});
}

void EngineServer::fail(std::int64_t id, const GitFailure& failure)
{
    Json line = Json{{"id", id}, {"ok", false}};
    line["error"] = Json{{"code", failure.code()},
                         {"message", withoutUserInfo(failure.what())},
                         {"detail", failure.detail()}};
    // A negative id stands for a request whose id could not be read; the reply then carries null.
    if (id < 0)
        line["id"] = nullptr;
    writeLine(line);
}

int EngineServer::run(std::FILE* input)
{
    std::string line;
    bool tooLong = false;
    for (int c; (c = std::fgetc(input)) != EOF;) {
        if (c != '\n') {
            // Bytes past the limit are dropped, but reading goes on to the newline, so the next
            // request still starts at a line boundary.
            if (line.size() < kMaxRequestLineBytes)
                line.push_back(char(c));
            else
                tooLong = true;
            continue;
        }
        if (tooLong) {
            fail(-1, GitFailure("invalid_request", "a request line is longer than 64 MiB"));
        } else if (line.find_first_not_of(" \t\r") != std::string::npos) {
            handleLine(line);
        }
        line.clear();
        tooLong = false;
        // "shutdown" sets the flag inside handleLine, so it is tested after each line, before the
        // next blocking read.
        std::lock_guard lock(m_stateMutex);
        if (m_stopping)
            return 0;
    }
    cancelAll();
    return 0;
}

void EngineServer::handleLine(const std::string& line)
{
    // With exceptions turned off, bad JSON comes back as a discarded value instead of throwing
    // through run.
    Json message = Json::parse(line, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        fail(-1, GitFailure("invalid_request", "a request line is not a JSON object"));
        return;
    }
    auto id = message.find("id");
    // The number must be written as an integer: 7 is accepted, 7.0 and "7" are refused.
    if (id == message.end() || !id->is_number_integer()) {
        fail(-1, GitFailure("invalid_request", "a request has no integer \"id\""));
        return;
    }
    Request request;
    request.id = id->get<std::int64_t>();
    auto op = textMember(message, "op");
    if (!op) {
        fail(request.id, GitFailure("invalid_request", "a request has no text \"op\""));
        return;
    }
    request.op = *op;
    auto args = message.find("args");
    if (args != message.end() && !args->is_null()) {
        if (!args->is_object()) {
            fail(request.id, GitFailure("invalid_request", "\"args\" must be an object"));
            return;
        }
        request.args = *args;
    }
    if (auto repo = message.find("repo"); repo != message.end() && !repo->is_null()) {
        if (!repo->is_string()) {
            fail(request.id, GitFailure("invalid_request", "\"repo\" must be a text"));
            return;
        }
        request.repo = repo->get<std::string>();
    }

    if (request.op == "cancel") {
        auto target = request.args.find("target");
        if (target == request.args.end() || !target->is_number_integer()) {
            fail(request.id, GitFailure("invalid_request", "\"target\" must be a request id"));
            return;
        }
        bool found = false;
        {
            std::lock_guard lock(m_stateMutex);
            if (auto it = m_running.find(target->get<std::int64_t>()); it != m_running.end()) {
                // This only raises the flag; the target still sends its own reply. Queued requests
                // are in m_running too, so one can be cancelled before a worker picks it up.
                it->second->store(true);
                found = true;
            }
        }
        reply(request.id, Json{{"cancelled", found}});
        return;
    }
    if (request.op == "configure") {
        configure(request.id, request.args);
        return;
    }
    if (request.op == "shutdown") {
        cancelAll();
        reply(request.id, Json::object());
        std::lock_guard lock(m_stateMutex);
        m_stopping = true;
        return;
    }
    if (request.op == "ping") {
        reply(request.id, Json{{"pong", true}});
        return;
    }
    // Checking the name here means the at() lookup in runRequest finds its entry.
    if (operations().find(request.op) == operations().end()) {
        fail(request.id, GitFailure("unsupported_op", "unknown operation \"" + request.op + "\""));
        return;
    }
    dispatch(std::move(request));
}

// Builds a complete new configuration and swaps it in, so a section left out is cleared, not kept:
// sending just "identity" drops an earlier ssh command. A bad argument returns before the swap and
// leaves the old configuration in force.
void EngineServer::configure(std::int64_t id, const Json& args)
{
    EngineConfig config;
    auto ssh = args.find("ssh");
    if (ssh != args.end() && !ssh->is_null()) {
        if (!ssh->is_object()) {
            fail(id, GitFailure("invalid_request", "\"ssh\" must be an object or null"));
            return;
        }
        config.sshCommand = textMember(*ssh, "command");
        config.sshKeyPath = textMember(*ssh, "keyPath");
        config.sshKnownHostsPath = textMember(*ssh, "knownHostsPath");
        if (!config.sshCommand) {
            fail(id, GitFailure("invalid_request", "\"ssh.command\" must be a text"));
            return;
        }
    }
    auto identity = args.find("identity");
    if (identity != args.end() && !identity->is_null()) {
        if (!identity->is_object()) {
            fail(id, GitFailure("invalid_request", "\"identity\" must be an object or null"));
            return;
        }
        config.identityName = textMember(*identity, "name");
        config.identityEmail = textMember(*identity, "email");
    }
    {
        std::lock_guard lock(m_stateMutex);
        m_config = std::move(config);
    }
    reply(id, Json::object());
}

void EngineServer::dispatch(Request request)
{
    {
        std::lock_guard lock(m_stateMutex);
        // The request takes its own copy, so a later "configure" does not change work that is
        // already queued.
        request.config = m_config;
        if (m_running.count(request.id)) {
            fail(request.id, GitFailure("invalid_request",
                                        "request id " + std::to_string(request.id) + " is in use"));
            return;
        }
        // The map and the request share one flag, through which "cancel" reaches the worker. It
        // has to be read before the request is moved into the queue.
        m_running[request.id] = request.cancelled;
        m_queue.push_back(std::move(request));
    }
    m_wake.notify_one();
}

// m_running covers queued and running requests, so both must finish. When the limit passes first,
// this returns without reporting it.
void EngineServer::waitIdle(std::chrono::milliseconds limit)
{
    cancelAll();
    std::unique_lock lock(m_stateMutex);
    m_idle.wait_for(lock, limit, [this] { return m_running.empty(); });
}

void EngineServer::cancelAll()
{
    std::lock_guard lock(m_stateMutex);
    for (auto& [id, flag] : m_running)
        flag->store(true);
}

void EngineServer::workerLoop()
{
    for (;;) {
        Request request;
        {
            std::unique_lock lock(m_stateMutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            request = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs without the state lock, so other workers and the reader thread can go on meanwhile.
        // The id counts as in use until the erase below, after the reply is written.
        runRequest(request);
        std::lock_guard lock(m_stateMutex);
        m_running.erase(request.id);
        if (m_running.empty())
            m_idle.notify_all();
    }
}

void EngineServer::runRequest(Request& request)
{
    // Held by shared pointer so that copies of the callback throttle against the same time.
    auto lastProgress = std::make_shared<std::chrono::steady_clock::time_point>();
    request.emit = [this, id = request.id, lastProgress](const char* event, Json data) {
        const auto now = std::chrono::steady_clock::now();
        if (std::string_view(event) == "progress") {
            // Progress that comes too early is dropped, not delayed: of events at 0, 40 and 120
            // ms, the one at 40 ms is lost. Other events skip this test.
            if (now - *lastProgress < kProgressInterval)
                return;
            *lastProgress = now;
        }
        writeLine(Json{{"event", event}, {"id", id}, {"data", std::move(data)}});
    };
    try {
        request.throwIfCancelled();
        Json result = operations().at(request.op)(request);
        reply(request.id, std::move(result));
    } catch (const GitFailure& failure) {
        // Once cancellation was asked for, any GitFailure is reported as "cancelled", because an
        // aborted libgit2 call can surface under another code.
        if (request.isCancelled() && failure.code() != "cancelled")
            fail(request.id, GitFailure("cancelled", request.op + " was cancelled"));
        else
            fail(request.id, failure);
    } catch (const std::exception& error) {
        fail(request.id, GitFailure("internal", withoutUserInfo(error.what())));
    }
    // libgit2 keeps its last error per thread and the pool threads are reused, so a stale message
    // must not reach the next request.
    git_error_clear();
}

const OperationTable& operations()
{
    // Initialisation of a local static is thread-safe and happens once; afterwards the table is
    // const, so workers read it without a lock.
    static const OperationTable table = [] {
        OperationTable built;
        addInspectOperations(built);
        addChangeOperations(built);
        addIntegrateOperations(built);
        addNetworkOperations(built);
        return built;
    }();
    return table;
}

} // namespace quorl::git_engine

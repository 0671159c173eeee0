/*
 * Runs the git engine as a child process and turns each call into a request line whose reply is
 * matched by id. The first call spawns the process; calls made before its hello wait in a queue,
 * and a stored configuration is sent ahead of them. Replies, timeouts, failed writes and the exit
 * of the engine end a request through complete(), which removes its entry first, so it is answered
 * once. Request completions run from a zero-length timer through later(). Timers and process
 * handlers may outlive the client and test the shared m_alive flag before using it.
 */
#include "git/sidecar_client.h"

#include "base/value_map.h"
#include "engine/engine_context.h"

#include <QRegularExpression>

namespace quorl {

// One started engine process and what the client knows of it.
struct SidecarClient::Process {
    std::shared_ptr<SidecarIo> io;
    NdjsonLineSplitter out{kMaxOutputLineBytes};
    NdjsonLineSplitter err{kMaxOutputLineBytes};
    bool greeted = false; // the hello wait is over, one way or another
    Timer helloTimer;
    // Called with the exit code at the end of onExit(); dispose() uses this to learn that the
    // engine is gone.
    std::vector<std::function<void(int)>> exitWaiters;
    bool exited = false;
    int exitCode = -1;
};

namespace {

GitError engineError(GitErrorCode code, QString message)
{
    return GitError(code, std::move(message));
}

// Whole seconds, with the rest cut off: 1500000 microseconds give "1".
QString seconds(Duration d)
{
    return QString::number(d.microseconds / 1000000);
}

} // namespace

SidecarClient::SidecarClient(QString enginePath)
    : SidecarClient(std::move(enginePath), Options())
{}

SidecarClient::SidecarClient(QString enginePath, Options options)
    : m_enginePath(std::move(enginePath))
    , m_options(std::move(options))
{}

// The flag goes down before the kill, so that an exit reported from then on returns before it
// touches this object. Completions that have not run yet are dropped.
SidecarClient::~SidecarClient()
{
    *m_alive = false;
    if (m_process)
        m_process->io->kill();
}

// The operations that talk to a remote get the longest limit. The short one for shutdown bounds
// how long dispose() waits before the engine is asked to cancel and then killed.
Duration SidecarClient::timeoutFor(const QString& op)
{
    static const QStringList longOps{u"ls_remote"_qs, u"fetch"_qs, u"push"_qs, u"pull"_qs,
                                     u"clone"_qs};
    if (longOps.contains(op))
        return Duration::fromSeconds(300);
    if (op == u"configure")
        return Duration::fromSeconds(10);
    if (op == u"shutdown")
        return Duration::fromSeconds(2);
    return Duration::fromSeconds(120);
}

// Monotonic time, so setting the system clock neither lengthens nor shortens the crash window.
std::int64_t SidecarClient::now() const
{
    return EngineContext::require().clock().monotonicMicros();
}

void SidecarClient::later(std::function<void()> work)
{
    // Completions never run inside the call that caused them. The work is let go once it ran: it
    // may hold what holds this client.
    std::erase_if(m_deferred, [](const Timer& timer) { return !timer.isActive(); });
    // A fired timer stays in m_deferred until a later call sweeps it out. Its lambda therefore
    // keeps only this emptied holder, while the work and its captures die with the local run.
    auto held = std::make_shared<std::function<void()>>(std::move(work));
    m_deferred.push_back(Timer::singleShot(Duration{0}, [alive = m_alive, held] {
        std::function<void()> run = std::move(*held);
        *held = nullptr;
        if (*alive && run)
            run();
    }));
}

void SidecarClient::call(const QString& op, const std::optional<QString>& repo, Value args,
                         GitCompletion done)
{
    ensureStarted([this, op, repo, args = std::move(args),
                   done = std::move(done)](std::optional<GitError> error) {
        if (error) {
            // A start can fail inside call() itself, for example at the crash limit, so the error
            // takes the deferred path too.
            later([done, error = *error] { done(tl::unexpected(error)); });
            return;
        }
        send(op, timeoutFor(op), repo, args, done);
    });
}

namespace {

// Resumes the awaiting coroutine with the completion's result. Completions never run inside
// call(), so the coroutine has always suspended by then.
class CallAwaiter {
public:
    CallAwaiter(SidecarClient& client, QString op, std::optional<QString> repo, Value args)
        : m_client(client)
        , m_op(std::move(op))
        , m_repo(std::move(repo))
        , m_args(std::move(args))
    {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        m_client.call(m_op, m_repo, m_args, [state = m_state, waiting](GitResult result) {
            // The result must be stored before the resume, because await_resume() reads it as soon
            // as the coroutine goes on.
            state->result = std::move(result);
            waiting.resume();
        });
    }
    GitResult await_resume() { return std::move(*m_state->result); }

private:
    struct State {
        std::optional<GitResult> result;
    };
    SidecarClient& m_client;
    QString m_op;
    std::optional<QString> m_repo;
    Value m_args;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

// The arguments are taken by value because the coroutine goes on after the caller's own values may
// be gone. The client has to outlive the wait, since its destructor drops the completion that
// would resume the coroutine.
Task<GitResult> SidecarClient::request(QString op, std::optional<QString> repo, Value args)
{
    CallAwaiter awaiter(*this, std::move(op), std::move(repo), std::move(args));
    GitResult result = co_await std::move(awaiter);
    co_return result;
}

// The configuration is stored even when no engine runs; the next hello then sends it. In that case
// done gets an empty map as success, although no engine has seen the values yet.
void SidecarClient::configure(const GitEngineConfig& config, GitCompletion done)
{
    m_config = config;
    if (!m_process) {
        later([done = std::move(done)] { done(Value::map()); });
        return;
    }
    send(u"configure"_qs, timeoutFor(u"configure"_qs), std::nullopt, config.toArgs(),
         std::move(done));
}

void SidecarClient::ensureStarted(StartWaiter waiter)
{
    if (m_process) {
        waiter(std::nullopt);
        return;
    }
    // Queued before spawn(), which can fail at once and call finishStart(); the waiter must
    // already be in the list to hear of it.
    m_startWaiters.push_back(std::move(waiter));
    if (m_starting)
        return;
    m_starting = true;
    spawn();
}

void SidecarClient::finishStart(std::optional<GitError> error)
{
    m_starting = false;
    // The flag is cleared and the list moved out before any waiter runs, so a waiter that asks for
    // a new start lands in a fresh list and not in the one being looped over.
    auto waiters = std::move(m_startWaiters);
    m_startWaiters.clear();
    for (auto& waiter : waiters)
        waiter(error);
}

void SidecarClient::spawn()
{
    // After dispose() a call must not bring the engine back, so it gets an error instead.
    if (m_disposed) {
        finishStart(engineError(GitErrorCode::engineMissing, u"the git engine was shut down"_qs));
        return;
    }
    // Only crashes inside the window count. With a limit of 3 and a window of 60 s, crashes at 10,
    // 30 and 50 s refuse a start at 65 s; at 71 s the first has dropped out and the start goes
    // ahead.
    const std::int64_t windowStart = now() - m_options.crashWindow.microseconds;
    std::erase_if(m_crashes, [&](std::int64_t at) { return at < windowStart; });
    if (int(m_crashes.size()) >= m_options.maxCrashes) {
        finishStart(engineError(GitErrorCode::engineCrashed,
                                u"the git engine crashed " + QString::number(m_crashes.size()) +
                                    u" times in the last " + seconds(m_options.crashWindow) +
                                    u"s and was not restarted"));
        return;
    }
    auto started = m_options.startProcess(m_enginePath);
    if (!started) {
        finishStart(engineError(GitErrorCode::engineMissing,
                                u"cannot start " + m_enginePath + u": " + started.error().message));
        return;
    }
    auto process = std::make_shared<Process>();
    process->io = *started;
    // The process owns io, which holds the handlers; a strong pointer in them would form a cycle
    // and keep the process alive for good.
    std::weak_ptr<Process> weak = process;
    auto alive = m_alive;
    process->io->setHandlers(SidecarIo::Handlers{[this, alive, weak](QByteArrayView bytes) {
                                                     auto p = weak.lock();
                                                     if (!*alive || !p)
                                                         return;
                                                     const QStringList lines = p->out.push(bytes);
                                                     if (p->out.overflowed()) {
                                                         // An output line past the limit: the
                                                         // engine is treated as crashed.
                                                         p->io->kill();
                                                         return;
                                                     }
                                                     for (const QString& line : lines)
                                                         onLine(p, line);
                                                 },
                                                 [this, alive, weak](QByteArrayView bytes) {
                                                     auto p = weak.lock();
                                                     if (!*alive || !p)
                                                         return;
                                                     for (const QString& line : p->err.push(bytes))
                                                         onStderrLine(line);
                                                 },
                                                 [this, alive, weak](int code) {
                                                     auto p = weak.lock();
                                                     if (!*alive || !p)
                                                         return;
                                                     onExit(p, code);
                                                 }});
    process->helloTimer = Timer::singleShot(m_options.helloTimeout, [this, alive, weak] {
        auto p = weak.lock();
        if (!*alive || !p || p->greeted)
            return;
        // Set before the kill, so that the exit which follows does not make onExit() report this
        // start a second time.
        p->greeted = true;
        p->io->kill();
        finishStart(
            engineError(GitErrorCode::engineCrashed, m_enginePath + u" said nothing within " +
                                                         seconds(m_options.helloTimeout) + u"s"));
    });
    // Handlers and timer hold only weak pointers, so this entry keeps the process alive while it
    // waits for the hello. It stays until onExit() removes it.
    m_unstarted.push_back(process);
}

void SidecarClient::onLine(const std::shared_ptr<Process>& process, const QString& line)
{
    auto message = parseSidecarMessage(line);
    if (!message)
        return;
    if (auto* hello = std::get_if<SidecarHello>(&*message)) {
        // A hello after the time limit must not make a killed process the current one; a repeated
        // hello is ignored the same way.
        if (process->greeted)
            return;
        process->greeted = true;
        process->helloTimer.cancel();
        // A process with another protocol never becomes m_process, so its exit is not counted as a
        // crash.
        if (hello->protocol != kProtocol) {
            process->io->kill();
            Value detail = Value::map();
            detail.toMap()->insert(u"engine"_qs, hello->engine);
            detail.toMap()->insert(u"enginePath"_qs, m_enginePath);
            detail.toMap()->insert(u"protocol"_qs, hello->protocol);
            detail.toMap()->insert(u"expected"_qs, kProtocol);
            finishStart(GitError(GitErrorCode::engineVersionMismatch,
                                 m_enginePath + u" speaks protocol " +
                                     QString::number(hello->protocol) + u", this editor speaks " +
                                     QString::number(kProtocol),
                                 detail));
            return;
        }
        // Set before the waiters are released, because their requests go through send(), which
        // needs m_process.
        m_process = process;
        m_expectingExit = false;
        if (m_options.onEvent)
            m_options.onEvent(GitEngineEventKind::started);
        if (!m_config) {
            finishStart(std::nullopt);
            return;
        }
        // The queued waiters are released only by the reply, so their requests follow the
        // configuration. If it fails, they all get its error.
        send(u"configure"_qs, timeoutFor(u"configure"_qs), std::nullopt, m_config->toArgs(),
             [this](GitResult result) {
                 finishStart(result ? std::nullopt : std::optional(result.error()));
             });
        return;
    }
    if (std::holds_alternative<SidecarEvent>(*message))
        return; // progress and remote messages reach nobody
    const auto& reply = std::get<SidecarResponse>(*message);
    // Drops replies nobody waits for: those to a cancel request, whose id is never entered in
    // m_pending, and those that arrive after their request was completed.
    if (!reply.id || !m_pending.count(*reply.id))
        return;
    if (reply.ok) {
        // Completions can count on a map: a bare 5 arrives as a map with 5 under "value".
        complete(
            *reply.id, reply.result.isMap() ? reply.result : [&] {
                Value wrapped = Value::map();
                wrapped.toMap()->insert(u"value"_qs, reply.result);
                return wrapped;
            }());
        return;
    }
    GitError error =
        reply.error ? *reply.error
                    : GitError(GitErrorCode::internal, u"the engine failed without saying why"_qs);
    error.detail = stderrDetail(error.detail);
    complete(*reply.id, tl::unexpected(error));
}

// Copies the entries into a new map, so the given detail stays as it was; it must hold a map. The
// added lines are the last ones the client saw and may stem from earlier requests.
Value SidecarClient::stderrDetail(Value detail) const
{
    Value copy = Value::map();
    for (const auto& [key, value] : *detail.toMap())
        copy.toMap()->insert(key, value);
    if (!m_stderrTail.empty()) {
        ValueList lines;
        for (const QString& line : m_stderrTail)
            lines.emplace_back(line);
        copy.toMap()->insert(u"stderr"_qs, Value::list(std::move(lines)));
    }
    return copy;
}

void SidecarClient::onStderrLine(const QString& rawLine)
{
    // No credential in a URL reaches a detail, a log or a screen.
    static const QRegularExpression userInfo(u"([A-Za-z][A-Za-z0-9+.-]*://)[^/@\\s]*@"_qs);
    const QString line = QString(rawLine).replace(userInfo, u"\\1"_qs);
    m_stderrTail.push_back(line);
    while (m_stderrTail.size() > 50)
        m_stderrTail.pop_front();
    if (m_options.onStderr)
        m_options.onStderr(line);
}

void SidecarClient::onExit(const std::shared_ptr<Process>& process, int exitCode)
{
    process->exited = true;
    process->exitCode = exitCode;
    std::erase(m_unstarted, process);
    auto waiters = std::move(process->exitWaiters);
    // Here the engine ended before its hello. The start fails, but the exit is not added to
    // m_crashes, which counts only processes that had become current.
    if (!process->greeted) {
        process->greeted = true;
        process->helloTimer.cancel();
        finishStart(engineError(GitErrorCode::engineCrashed, m_enginePath + u" exited with " +
                                                                 QString::number(exitCode) +
                                                                 u" before saying hello"));
    }
    // False for a process killed for its silence or its protocol; its waiters were told already.
    if (m_process == process) {
        m_process.reset();
        const bool expected = m_expectingExit;
        if (!expected)
            m_crashes.push_back(now());
        // The ids are copied first because complete() erases from m_pending, which would break a
        // loop over the map itself. No completion runs in between, as complete() defers them.
        std::vector<std::int64_t> ids;
        for (const auto& [id, pending] : m_pending)
            ids.push_back(id);
        for (std::int64_t id : ids) {
            const QString op = m_pending.at(id).op;
            complete(id, tl::unexpected(GitError(GitErrorCode::engineCrashed,
                                                 u"the git engine exited with " +
                                                     QString::number(exitCode) + u" during " + op,
                                                 stderrDetail(Value::map()))));
        }
        if (m_options.onEvent)
            m_options.onEvent(expected ? GitEngineEventKind::exited : GitEngineEventKind::crashed);
    }
    // Runs last and from a local list; no member is touched after it.
    for (auto& waiter : waiters)
        waiter(exitCode);
}

void SidecarClient::send(const QString& op, Duration limit, const std::optional<QString>& repo,
                         const Value& args, GitCompletion done)
{
    // The engine can exit between a successful start and this call, for example while the
    // configure result still waits in later().
    if (!m_process) {
        later([done = std::move(done)] {
            done(tl::unexpected(
                engineError(GitErrorCode::engineCrashed, u"the git engine is not running"_qs)));
        });
        return;
    }
    const std::int64_t id = m_nextId++;
    // Entered before the write, so that a failed write finds the entry and ends through complete()
    // like any other failure.
    Pending& pending = m_pending[id];
    pending.op = op;
    pending.done = std::move(done);
    pending.process = m_process;
    if (auto written = m_process->io->writeLine(encodeSidecarRequest(args, id, op, repo));
        !written) {
        // This erases the entry that pending refers to, so the function must return before the
        // timer is set on it.
        complete(id,
                 tl::unexpected(engineError(GitErrorCode::engineCrashed, written.error().message)));
        return;
    }
    pending.limit = Timer::singleShot(limit, [this, alive = m_alive, id, limit] {
        if (*alive)
            onTimeout(id, limit);
    });
}

// A timeout has two steps. The engine is first asked to cancel, and the request stays pending so
// that a reply within the grace time still counts. With a limit of 300 s and a grace of 5 s, the
// error and the kill come at 305 s.
void SidecarClient::onTimeout(std::int64_t id, Duration limit)
{
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    const std::int64_t cancelId = m_nextId++;
    Value args = Value::map();
    args.toMap()->insert(u"target"_qs, id);
    (void)it->second.process->io->writeLine(encodeSidecarRequest(args, cancelId, u"cancel"_qs));
    it->second.grace = Timer::singleShot(m_options.cancelGrace, [this, alive = m_alive, id, limit] {
        if (!*alive)
            return;
        auto found = m_pending.find(id);
        if (found == m_pending.end())
            return;
        auto process = found->second.process;
        const QString op = found->second.op;
        // Completed before the kill, so this request reports a timeout. The others still pending
        // then fail in onExit() with engineCrashed.
        complete(id, tl::unexpected(engineError(GitErrorCode::timeout,
                                                op + u" did not finish within " + seconds(limit) +
                                                    u"s and did not stop when asked")));
        if (m_process == process)
            process->io->kill();
    });
}

void SidecarClient::complete(std::int64_t id, GitResult result)
{
    // An id already completed is ignored, which lets a reply, a timeout and an exit compete for
    // the same request.
    auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    GitCompletion done = std::move(it->second.done);
    m_pending.erase(it);
    later([done = std::move(done), result = std::move(result)] { done(result); });
}

void SidecarClient::dispose(std::function<void()> done)
{
    m_disposed = true;
    if (!m_process) {
        later(std::move(done));
        return;
    }
    // Makes onExit() report the coming end as exited and keep it out of the crash count.
    m_expectingExit = true;
    auto process = m_process;
    // Both the exit waiter and the timer below can reach finish; the shared flag lets only the
    // first call done.
    auto finished = std::make_shared<bool>(false);
    auto finish = [done, finished] {
        if (*finished)
            return;
        *finished = true;
        done();
    };
    send(u"shutdown"_qs, timeoutFor(u"shutdown"_qs), std::nullopt, Value::map(),
         [this, alive = m_alive, process, finish](GitResult) {
             if (!*alive)
                 return;
             if (m_process == process)
                 process->io->kill();
             // An engine that exits without replying has its shutdown request failed by onExit(),
             // so this runs after the exit. The waiters were taken by then, and one added now
             // would not be called.
             if (process->exited) {
                 finish();
                 return;
             }
             process->exitWaiters.push_back([finish](int) { finish(); });
             // Bounds the wait: if no exit is reported within 2 s of the kill, done is called
             // anyway.
             m_deferred.push_back(Timer::singleShot(Duration::fromSeconds(2), finish));
         });
}

} // namespace quorl

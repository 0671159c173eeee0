#include "engine_host/engine_host.h"

#include "async/worker_thread_start.h"
#include "engine_host/channel_link.h"
#include "engine_host/engine_messenger.h"
#include "engine_host/engine_ports.h"
#include "engine_host/engine_thread.h"
#include "engine_host/exit_coordinator.h"
#include "engine_host/platform_messenger.h"

#include "engine/clock.h"
#include "engine/engine_mailbox.h"
#include "engine/microtask_queue.h"

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <exception>

namespace quorl {

namespace {

std::int64_t steadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int millisOf(Duration duration)
{
    return int(std::max<std::int64_t>(0, duration.inMilliseconds()));
}

using HostLog = std::function<void(LogLevel, QStringView, const QString&)>;

// Runs `body`, reporting what it throws instead of letting it cross the thread.
template <class Body> void guarded(const HostLog& log, const QString& what, Body&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        log(LogLevel::Warning, u"engine_host", what + u" failed: " + QString::fromUtf8(e.what()));
    } catch (...) {
        log(LogLevel::Warning, u"engine_host", what + u" failed");
    }
}

Task<> runEntryPoint(EngineHost::EntryPoint entry, EngineStart start, HostLog log)
{
    const QString what = u"the entry point " + start.entryPoint + u" of " + start.name;
    try {
        Task<> running = entry(start);
        co_await std::move(running);
    } catch (const std::exception& e) {
        log(LogLevel::Warning, u"engine_host", what + u" failed: " + QString::fromUtf8(e.what()));
    } catch (...) {
        log(LogLevel::Warning, u"engine_host", what + u" failed");
    }
}

// Runs the engine's steps, then hands their report to the platform thread.
Task<> reportShutdown(std::int64_t deadlineMicros, Duration minimumStep,
                      std::shared_ptr<EngineMailbox> platform,
                      std::function<void(const ShutdownReport&)> report)
{
    Task<ShutdownReport> steps = EngineShutdown::current().run(deadlineMicros, minimumStep);
    ShutdownReport result = co_await std::move(steps);
    platform->post([report = std::move(report), result = std::move(result)] { report(result); });
}

// Everything that lives while an engine runs, on its thread; destroyed there when it ends.
struct EngineSession final : EngineThread::Session {
    std::unique_ptr<EngineContext> context;
    std::optional<EngineContext::Scope> scope;
    ~EngineSession() override
    {
        // The engine ends with itself current (its slots may still need it); then the scope.
        context.reset();
        scope.reset();
    }
};

} // namespace

EngineWindow::~EngineWindow() = default;

struct EngineHost::Record {
    EngineStart start;
    State state = State::Running;
    std::shared_ptr<EngineMailbox> mailbox;
    std::shared_ptr<ChannelLink> link;
    std::unique_ptr<PlatformMessenger> messenger;
    std::unique_ptr<EngineWindow> window;
    std::unique_ptr<EngineThread> thread;
};

EngineHost::EngineHost(Options options)
    : m_options(std::move(options))
    , m_platformContext(std::make_unique<EngineContext>(
          EngineContext::Options{nullptr, QStringLiteral("platform")}))
    , m_guard(std::make_unique<QObject>())
{
    if (!m_options.log) {
        m_options.log = [](LogLevel level, QStringView tag, const QString& message) {
            logEvent(level, tag, message);
        };
    }
    if (!m_options.exit.exitProcess)
        m_options.exit.exitProcess = [](int code) { QCoreApplication::exit(code); };
    m_exit = std::make_unique<ExitCoordinator>(*this);
}

EngineHost::~EngineHost()
{
    m_exit.reset();
    for (auto& record : m_records) {
        if (record->window && record->state != State::Stopping)
            guarded(m_options.log, u"letting go of the window of " + record->start.name,
                    [&] { record->window->engineStopping(); });
        record->thread->quit();
    }
    for (auto& record : m_records) {
        if (!record->thread->wait(millisOf(m_options.exit.stopGrace))) {
            log(LogLevel::Warning, u"engine_host",
                record->start.name + u" did not end; left running");
            (void)record->thread.release();
        }
    }
    m_records.clear();
    m_platformContext->mailbox()->close();
}

const std::shared_ptr<EngineMailbox>& EngineHost::platformMailbox() const
{
    return m_platformContext->mailbox();
}

void EngineHost::log(LogLevel level, QStringView tag, const QString& message) const
{
    m_options.log(level, tag, message);
}

// ---- Starting

Result<EngineId> EngineHost::startEngine(StartOptions options)
{
    if (isExiting())
        return fail(QStringLiteral("engine.exiting"),
                    QStringLiteral("The process is exiting; no engine starts any more"));
    auto entry = m_options.entryPoints.find(options.entryPoint);
    if (entry == m_options.entryPoints.end())
        return fail(QStringLiteral("engine.unknownEntryPoint"),
                    u"No entry point is named " + options.entryPoint);
    EngineContext::Scope platformScope(*m_platformContext);

    auto record = std::make_unique<Record>();
    const EngineId id = EngineContext::reserveId();
    record->start = {
        id, options.name.isEmpty() ? options.entryPoint + u' ' + QString::number(id) : options.name,
        options.entryPoint, options.arguments, options.window};
    record->mailbox = EngineMailbox::create();
    record->link = std::make_shared<ChannelLink>();
    record->link->engineId = id;
    record->link->engineMailbox = record->mailbox;
    record->link->platformMailbox = platformMailbox();
    record->messenger = std::make_unique<PlatformMessenger>(record->link);

    const EngineStart& start = record->start;
    if (start.isWindowed() && m_options.createWindow) {
        guarded(m_options.log, u"the window of " + start.name,
                [&] { record->window = m_options.createWindow(*this, start); });
    }
    for (const PlatformPlugin& plugin : m_options.platformPlugins) {
        PlatformPluginRegistrar registrar(*this, start, *record->messenger, record->window.get());
        guarded(m_options.log, u"registering " + plugin.name + u" with " + start.name,
                [&] { plugin.registerWithEngine(registrar); });
    }

    record->thread = std::make_unique<EngineThread>(
        [this, start, entryPoint = entry->second, mailbox = record->mailbox, link = record->link,
         makeClock = std::move(options.makeClock)]() -> std::unique_ptr<EngineThread::Session> {
            auto session = std::make_unique<EngineSession>();
            session->context = std::make_unique<EngineContext>(
                EngineContext::Options{makeClock ? makeClock() : nullptr, start.name}, mailbox,
                start.id);
            session->scope.emplace(*session->context);
            runEngine(*session->context, start, entryPoint, link);
            return session;
        });
    record->mailbox->bindToThread(record->thread.get());
    QObject::connect(record->thread.get(), &QThread::finished, m_guard.get(),
                     [this, id] { engineFinished(id); });
    log(LogLevel::Info, u"engine_host", u"starting " + start.name);
    record->thread->start();
    m_records.push_back(std::move(record));
    return id;
}

// On the engine's thread, with the engine current.
void EngineHost::runEngine(EngineContext& engine, const EngineStart& start,
                           const EntryPoint& entryPoint, const std::shared_ptr<ChannelLink>& link)
{
    // First, so that it goes last: exit notices leave when everything else of the engine is gone.
    (void)engine.slot<EngineControl>();
    std::shared_ptr<EngineMailbox> platform = link->platformMailbox;
    engine.slot<HostedEngine>() = {
        start, [this, platform, id = start.id] { platform->post([this, id] { endEngine(id); }); }};
    EngineMessenger::current().connect(link);
    for (const EnginePlugin& plugin : m_options.enginePlugins) {
        guarded(m_options.log, u"registering " + plugin.name + u" in " + start.name,
                [&] { plugin.registerWithEngine(start); });
    }
    // The task may go on after the entry returns; it ends with the engine at the latest.
    (void)runEntryPoint(entryPoint, start, m_options.log);
    engine.microtasks().drain();
}

// ---- Queries

EngineHost::Record* EngineHost::find(EngineId engine) const
{
    for (const auto& record : m_records) {
        if (record->start.id == engine)
            return record.get();
    }
    return nullptr;
}

std::vector<EngineId> EngineHost::engines() const
{
    std::vector<EngineId> ids;
    for (const auto& record : m_records)
        ids.push_back(record->start.id);
    return ids;
}

bool EngineHost::isRunning(EngineId engine) const
{
    return find(engine) != nullptr;
}

PlatformMessenger* EngineHost::messenger(EngineId engine) const
{
    Record* record = find(engine);
    return record ? record->messenger.get() : nullptr;
}

const EngineStart* EngineHost::start(EngineId engine) const
{
    Record* record = find(engine);
    return record ? &record->start : nullptr;
}

void EngineHost::setEngineEndedCallback(std::function<void(EngineId)> callback)
{
    m_engineEnded = std::move(callback);
}

bool EngineHost::isExiting() const
{
    return m_exit && m_exit->isExiting();
}

// ---- Ending

void EngineHost::closeWindow(EngineId engine)
{
    Record* record = find(engine);
    if (!record || record->state != State::Running)
        return;
    bool otherWindows = false;
    for (const auto& other : m_records) {
        if (other.get() != record && other->state == State::Running && other->start.isWindowed())
            otherWindows = true;
    }
    if (otherWindows)
        endEngine(engine);
    else
        requestExit(QStringLiteral("the last window closed"));
}

void EngineHost::endEngine(EngineId engine)
{
    Record* record = find(engine);
    if (!record || record->state != State::Running || isExiting())
        return;
    record->state = State::Ending;
    log(LogLevel::Info, u"engine_host", u"ending " + record->start.name);
    runShutdown(engine, shutdownDeadline(), [this, engine] {
        sweepChildren(engine, [this, engine] {
            if (Record* ending = find(engine))
                stopThread(*ending);
        });
    });
}

void EngineHost::requestExit(const QString& reason)
{
    m_exit->requestExit(reason);
}

std::int64_t EngineHost::shutdownDeadline() const
{
    return steadyNanos() + m_options.exit.budget.microseconds * 1000;
}

std::vector<EngineId> EngineHost::takeRunningForExit()
{
    std::vector<EngineId> running;
    for (const auto& record : m_records) {
        if (record->state == State::Running) {
            record->state = State::Ending;
            running.push_back(record->start.id);
        }
    }
    return running;
}

void EngineHost::stopAllThreads()
{
    for (const auto& record : m_records)
        stopThread(*record);
}

void EngineHost::runShutdown(EngineId engine, std::int64_t deadlineNanos,
                             std::function<void()> done)
{
    // Whichever comes first, the report or the end of the grace time, goes on; once.
    auto once = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [once] {
        if (auto next = std::exchange(*once, nullptr))
            next();
    };
    Record* record = find(engine);
    if (!record) {
        finish();
        return;
    }
    const QString name = record->start.name;
    auto report = [this, name, finish](const ShutdownReport& result) {
        for (const ShutdownStepOutcome& step : result.failures()) {
            if (step.kind == ShutdownStepOutcome::Kind::TimedOut)
                log(LogLevel::Warning, u"exit",
                    name + u": " + step.label + u" did not finish within " +
                        QString::number(step.limit.inMilliseconds()) + u" ms");
            else
                log(LogLevel::Warning, u"exit",
                    name + u": " + step.label + u" failed: " + step.error);
        }
        finish();
    };
    const Duration minimumStep = m_options.exit.minimumStep;
    const bool posted =
        record->mailbox->post([deadlineNanos, minimumStep, platform = platformMailbox(), report] {
            // The shared deadline, moved onto this engine's own clock.
            Clock& clock = EngineContext::require().clock();
            const std::int64_t left = (deadlineNanos - steadyNanos()) / 1000;
            (void)reportShutdown(clock.monotonicMicros() + left, minimumStep, platform, report);
        });
    if (!posted) {
        finish();
        return;
    }
    const Duration left{(deadlineNanos - steadyNanos()) / 1000};
    QTimer::singleShot(millisOf(left) + millisOf(m_options.exit.cleanupGrace), m_guard.get(),
                       [this, name, once, finish] {
                           if (!*once)
                               return;
                           log(LogLevel::Warning, u"exit",
                               name + u": its shutdown steps did not end; going on");
                           finish();
                       });
}

void EngineHost::sweepChildren(std::optional<EngineId> engine, std::function<void()> done)
{
    const WorkerThreadStart starting;
    QThreadPool::globalInstance()->start([engine, options = m_options.exit.sweep,
                                          platform = platformMailbox(), this,
                                          done = std::move(done)] {
        std::vector<ChildProcesses::Swept> swept = ChildProcesses::sweep(engine, options);
        platform->post([this, engine, swept = std::move(swept), done] {
            if (m_options.exit.reportSweep) {
                m_options.exit.reportSweep(engine, swept);
            } else {
                for (const ChildProcesses::Swept& child : swept)
                    log(LogLevel::Info, u"exit",
                        u"stopped " + child.name + u" (" + QString::number(child.pid) + u")" +
                            (child.killed ? u", killed" : u""));
            }
            done();
        });
    });
}

void EngineHost::stopThread(Record& record)
{
    if (record.state == State::Stopping)
        return;
    record.state = State::Stopping;
    if (record.window)
        guarded(m_options.log, u"letting go of the window of " + record.start.name,
                [&] { record.window->engineStopping(); });
    record.thread->quit();
}

void EngineHost::engineFinished(EngineId engine)
{
    auto it = std::find_if(m_records.begin(), m_records.end(),
                           [&](const auto& record) { return record->start.id == engine; });
    if (it == m_records.end())
        return;
    std::unique_ptr<Record> record = std::move(*it);
    m_records.erase(it);
    record->thread->wait();
    const bool wasWindowed = record->start.isWindowed();
    log(LogLevel::Info, u"engine_host", record->start.name + u" ended");
    {
        EngineContext::Scope platformScope(*m_platformContext);
        record.reset();
    }
    if (m_engineEnded)
        m_engineEnded(engine);
    m_exit->engineFinished();
    if (wasWindowed && !isExiting()) {
        const bool windowsLeft = std::any_of(m_records.begin(), m_records.end(), [](const auto& r) {
            return r->start.isWindowed() && r->state == State::Running;
        });
        if (!windowsLeft)
            requestExit(QStringLiteral("the last window closed"));
    }
}

} // namespace quorl

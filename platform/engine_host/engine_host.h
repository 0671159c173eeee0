#pragma once

// The engine host: runs every engine of the process on a thread of its own and is the process's
// one exit coordinator. It lives on the main thread, which is the platform thread: windows,
// input, the clipboard, dialogs and the native plug-ins stay there and reach engines only by
// messages (method channels, engine_messenger.h / platform_messenger.h).
//
//   EngineHost host({.entryPoints = {{u"main"_s, appMain}, {u"quorlOwnerHostMain"_s, ownerMain}},
//                    .platformPlugins = {...}, .enginePlugins = {...},
//                    .createWindow = makeWindow});
//   host.startEngine({.entryPoint = u"main"_s, .arguments = args, .window = QString()});
//   return app.exec();      // returns after the exit coordinator has ended every engine
//
// Starting an engine (startEngine, on the platform thread):
//   1. a window, for a windowed engine (Options::createWindow);
//   2. the native plug-ins, in Options::platformPlugins order, each in its own error guard, with
//      the engine's PlatformMessenger;
//   3. on the new thread: the engine context, then the program's plug-ins in
//      Options::enginePlugins order, each in its own error guard, then the entry point with the
//      arguments; then the engine's event loop runs until the engine ends.
//
// Ending one engine (its window closes while other windows remain, or it asks to end): its
// shutdown steps run within the budget (hosted_engine.h), then its own child processes are
// stopped, then its thread ends and its window goes away. No other engine is touched.
//
// Ending the process (SIGINT or SIGTERM, the last window closing, or requestExit()): every
// engine's shutdown steps run at the same time within one shared budget, each late step still
// getting at least the minimum; then one sweep stops every child process this process started;
// then every engine's thread ends; then Options::exit.exitProcess runs (by default the main event
// loop returns with code 0). An engine never ends the process itself.
//
// Not thread-safe: platform thread only. Engines talk to it through their mailboxes.

#include "engine_host/child_processes.h"
#include "engine_host/hosted_engine.h"
#include "engine_host/shutdown_steps.h"

#include "async/task.h"

#include "base/log_sink.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QObject;

namespace quorl {

class Clock;
class EngineHost;
struct ChannelLink;
class EngineMailbox;
class ExitCoordinator;
class PlatformMessenger;

// A window that shows an engine, on the platform thread. The host destroys it when its engine has
// ended; the window tells the host when the user closes it (EngineHost::closeWindow).
class EngineWindow {
public:
    virtual ~EngineWindow();
    // The engine's thread is about to stop (its shutdown steps and sweep are done) but still runs:
    // the last moment to let go of what lives on it.
    virtual void engineStopping() {}
};

// What a native plug-in gets when it registers with a new engine (platform thread).
class PlatformPluginRegistrar {
public:
    PlatformPluginRegistrar(EngineHost& host, const EngineStart& start,
                            PlatformMessenger& messenger, EngineWindow* window)
        : m_host(host)
        , m_start(start)
        , m_messenger(messenger)
        , m_window(window)
    {}

    EngineHost& host() const { return m_host; }
    const EngineStart& engine() const { return m_start; }
    PlatformMessenger& messenger() const { return m_messenger; }
    // The engine's window; null for a headless engine or without a window factory.
    EngineWindow* window() const { return m_window; }

private:
    EngineHost& m_host;
    const EngineStart& m_start;
    PlatformMessenger& m_messenger;
    EngineWindow* m_window;
};

class EngineHost {
public:
    // Runs on the engine's thread with the engine current; its task may go on running there.
    using EntryPoint = std::function<Task<>(EngineStart start)>;

    struct EnginePlugin {
        QString name;
        // Registers the plug-in with the current engine (its PluginManager, its channels).
        std::function<void(const EngineStart&)> registerWithEngine;
    };

    struct PlatformPlugin {
        QString name;
        std::function<void(PlatformPluginRegistrar&)> registerWithEngine;
    };

    using WindowFactory =
        std::function<std::unique_ptr<EngineWindow>(EngineHost&, const EngineStart&)>;

    struct ExitOptions {
        // The shared time of every engine's shutdown steps, and the least any step gets.
        Duration budget = kShutdownBudget;
        Duration minimumStep = kShutdownMinimumStep;
        // How much longer than the budget an engine's steps may take before the host goes on
        // without their report (a step that blocks its engine's thread).
        Duration cleanupGrace = Duration::fromMilliseconds(2000);
        ChildProcesses::SweepOptions sweep{};
        // Told what each sweep stopped (the engine, or none for the process's exit), on the
        // platform thread; by default each process is logged under "exit".
        std::function<void(std::optional<EngineId> engine,
                           const std::vector<ChildProcesses::Swept>& swept)>
            reportSweep;
        // How long ended engines get for their threads to finish.
        Duration stopGrace = Duration::fromMilliseconds(2000);
        // Take over SIGINT and SIGTERM.
        bool watchSignals = true;
        // Ends the process once everything has stopped; by default the main loop returns.
        std::function<void(int exitCode)> exitProcess;
    };

    struct Options {
        std::map<QString, EntryPoint> entryPoints;
        std::vector<PlatformPlugin> platformPlugins;
        std::vector<EnginePlugin> enginePlugins;
        WindowFactory createWindow;
        ExitOptions exit{};
        // Where the host's events go (tags "engine_host" and "exit"); the log sink when not
        // set. Called from engine threads too: it must be thread-safe.
        std::function<void(LogLevel level, QStringView tag, const QString& message)> log;
    };

    struct StartOptions {
        QString entryPoint;
        QStringList arguments;
        // Present: a windowed engine, with this window argument (may be empty).
        std::optional<QString> window;
        // For log lines; the entry point and the engine id when empty.
        QString name;
        // The engine's clock, made on the engine's thread; the system clock when not given.
        std::function<std::shared_ptr<Clock>()> makeClock;
    };

    // On the main thread, with a QCoreApplication.
    explicit EngineHost(Options options);
    // Ends whatever still runs at once, without shutdown steps (an orderly exit goes through
    // requestExit()).
    ~EngineHost();
    EngineHost(const EngineHost&) = delete;
    EngineHost& operator=(const EngineHost&) = delete;

    // ---- Engines

    // Starts an engine; fails for an unknown entry point or while the process exits.
    [[nodiscard]] Result<EngineId> startEngine(StartOptions options);

    // The engines that run (not yet ended), in start order.
    [[nodiscard]] std::vector<EngineId> engines() const;
    [[nodiscard]] bool isRunning(EngineId engine) const;
    // The platform end of an engine's channels, while the engine runs; null otherwise.
    [[nodiscard]] PlatformMessenger* messenger(EngineId engine) const;
    [[nodiscard]] const EngineStart* start(EngineId engine) const;

    // Called when an engine has ended and its thread is gone (platform thread).
    void setEngineEndedCallback(std::function<void(EngineId)> callback);

    // ---- Ending

    // The user closed `engine`'s window: that engine ends, or the process when it was the last
    // window.
    void closeWindow(EngineId engine);
    // Ends one engine (see the class comment); nothing when it is not running.
    void endEngine(EngineId engine);
    // Ends the process (see the class comment); later calls do nothing.
    void requestExit(const QString& reason);
    bool isExiting() const;

    // The platform thread's own engine context and mailbox (platform-side code may use timers,
    // streams and tasks inside calls that reach the platform thread through it).
    EngineContext& platformContext() const { return *m_platformContext; }
    const std::shared_ptr<EngineMailbox>& platformMailbox() const;

private:
    friend class ExitCoordinator;
    struct Record;
    enum class State { Running, Ending, Stopping };

    Record* find(EngineId engine) const;
    // The engines not yet ending, which an exit must clean up; marks them as ending.
    std::vector<EngineId> takeRunningForExit();
    void stopAllThreads();
    bool hasEngines() const { return !m_records.empty(); }
    std::int64_t shutdownDeadline() const;
    void runEngine(EngineContext& engine, const EngineStart& start, const EntryPoint& entryPoint,
                   const std::shared_ptr<ChannelLink>& link);
    // Runs the engine's shutdown steps against `deadlineNanos` (steady clock); `done` runs on
    // the platform thread when they have finished or the grace time is over, whichever is first.
    void runShutdown(EngineId engine, std::int64_t deadlineNanos, std::function<void()> done);
    void sweepChildren(std::optional<EngineId> engine, std::function<void()> done);
    void stopThread(Record& record);
    void engineFinished(EngineId engine);
    void log(LogLevel level, QStringView tag, const QString& message) const;

    Options m_options;
    std::unique_ptr<EngineContext> m_platformContext;
    std::unique_ptr<QObject> m_guard;
    std::vector<std::unique_ptr<Record>> m_records;
    std::function<void(EngineId)> m_engineEnded;
    std::unique_ptr<ExitCoordinator> m_exit;
};

} // namespace quorl

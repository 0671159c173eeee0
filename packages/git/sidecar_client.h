#pragma once

// SidecarClient owns one git engine process at a time and speaks its JSON-lines protocol: it
// starts the engine on first need and checks its hello, matches replies to requests by id, puts a
// time limit on every request (asking the engine to cancel one that ran out, killing it when it
// does not stop), fails every waiting request when the engine exits, and restarts a crashed engine
// on the next request unless it crashed three times within a minute.
//
// Owned by the git engine object of one project window; created, called and destroyed on that
// window's engine thread, whose clock times everything. Completions run on that thread, never
// inside the call that started them. A destroyed client calls nothing back.

#include "git/git_engine_config.h"
#include "git/git_error.h"
#include "git/sidecar_io.h"
#include "git/sidecar_message.h"

#include "async/task.h"
#include "engine/timer.h"

#include <QString>

#include <tl/expected.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

using GitResult = tl::expected<Value, GitError>;
using GitCompletion = std::function<void(GitResult)>;

enum class GitEngineEventKind { started, exited, crashed };

class SidecarClient {
public:
    struct Options {
        Duration helloTimeout = Duration::fromSeconds(5);
        int maxCrashes = 3;
        Duration crashWindow = Duration::fromSeconds(60);
        Duration cancelGrace = Duration::fromSeconds(2);
        std::function<void(const QString& line)> onStderr;
        std::function<void(GitEngineEventKind)> onEvent;
        StartSidecar startProcess = [](const QString& path) { return startProcessSidecar(path); };
    };

    explicit SidecarClient(QString enginePath);
    SidecarClient(QString enginePath, Options options);
    ~SidecarClient();
    SidecarClient(const SidecarClient&) = delete;
    SidecarClient& operator=(const SidecarClient&) = delete;

    // Runs `op` on the engine: completes with the result map (a result that is no map v as
    // {"value": v}) or a GitError.
    void call(const QString& op, const std::optional<QString>& repo, Value args,
              GitCompletion done);
    // The same as a task: `auto reply = client.request(op, repo, args); GitResult r = co_await
    // std::move(reply);`
    [[nodiscard]] Task<GitResult> request(QString op, std::optional<QString> repo, Value args);
    // Remembers the configuration, sends it when an engine runs (and after every later start).
    void configure(const GitEngineConfig& config, GitCompletion done);
    // Shuts the engine down; afterwards every call fails. `done` runs once it is gone.
    void dispose(std::function<void()> done);

    [[nodiscard]] static Duration timeoutFor(const QString& op);
    [[nodiscard]] QStringList stderrTail() const
    {
        return QStringList(m_stderrTail.begin(), m_stderrTail.end());
    }
    [[nodiscard]] bool running() const { return m_process != nullptr; }

    static constexpr int kProtocol = 1;
    static constexpr qsizetype kMaxOutputLineBytes = 64 * 1024 * 1024;

private:
    struct Process;
    struct Pending {
        QString op;
        GitCompletion done;
        std::shared_ptr<Process> process;
        Timer limit;
        Timer grace;
    };
    using StartWaiter = std::function<void(std::optional<GitError>)>;

    void ensureStarted(StartWaiter waiter);
    void spawn();
    void finishStart(std::optional<GitError> error);
    void onLine(const std::shared_ptr<Process>& process, const QString& line);
    void onStderrLine(const QString& line);
    void onExit(const std::shared_ptr<Process>& process, int exitCode);
    void send(const QString& op, Duration limit, const std::optional<QString>& repo,
              const Value& args, GitCompletion done);
    void onTimeout(std::int64_t id, Duration limit);
    void complete(std::int64_t id, GitResult result);
    void later(std::function<void()> work);
    Value stderrDetail(Value detail) const;
    std::int64_t now() const;

    QString m_enginePath;
    Options m_options;
    std::shared_ptr<Process> m_process;
    bool m_starting = false;
    std::vector<StartWaiter> m_startWaiters;
    std::int64_t m_nextId = 1;
    std::map<std::int64_t, Pending> m_pending;
    std::optional<GitEngineConfig> m_config;
    std::vector<std::int64_t> m_crashes;
    bool m_disposed = false;
    bool m_expectingExit = false;
    std::deque<QString> m_stderrTail;
    std::vector<Timer> m_deferred;
    // Started processes still waiting for their hello.
    std::vector<std::shared_ptr<Process>> m_unstarted;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl

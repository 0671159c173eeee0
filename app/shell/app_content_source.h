#pragma once

// The engine's content source for signed content revisions. At start it makes the engine's
// QuorlContentSource over the shipped assets; when the app carries a complete runtime content
// configuration, attach() adds the revision machinery (store, readers of the stored and the
// shipped revision, download transport, poller), decides whether to escape to the shipped content
// (safe mode), to discard an installed revision this build cannot open, or to roll back, starts
// the launch check and reports the content status. applyPending() switches the running app to a
// newly installed revision by bumping the generation counter, which rebuilds the interface.
//
// Health is counted per process: only the first engine of a process notes a start and reports the
// healthy first frame, so two windows opening together never roll back a healthy revision. Checks
// of one store run one at a time across engines and processes (an flock on "check.lock"); a check
// asked for while another runs is dropped and reads `stillRunning`.
//
// One per engine, on its thread; it outlives every task it starts (the engine owns it).

#include "shell/revision_updater.h"
#include "shell/runtime_content_config.h"
#include "shell/update_poller.h"

#include "async/notifier.h"
#include "async/task.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AppUpdateSource;
class BuildSettings;
class ContentBundle;
class QuorlContentSource;
class RevisionContentReader;
class RevisionStore;

struct ContentStatus {
    std::optional<QString> project;
    std::optional<QString> revision;
    std::optional<std::int64_t> revisionNumber;
    std::optional<QString> previous;
    QStringList rejected;
    std::int64_t failedStarts = 0;
    std::optional<UpdateOutcome> lastCheck;

    // "ContentStatus(project: editor, revision: r2 (v2), previous: r1, rejected: 0,
    // failedStarts: 0, lastCheck: installed)"; "seed" without a revision, "-" for what is missing.
    [[nodiscard]] QString toText() const;
};

class AppContentSource {
public:
    struct Options {
        // The application's assets and the shipped interface project's root among them.
        std::shared_ptr<const ContentBundle> assets;
        QString projectRoot;
        // Where the revision store lives ("<dir>/apps/<projectId>") and the safe-mode marker.
        QString supportDirectory;
        std::shared_ptr<const BuildSettings> buildSettings;
        QProcessEnvironment environment;
        // Makes the content service's transport for a configuration.
        std::function<std::shared_ptr<ContentTransport>(const RuntimeContentConfig&)> transport;
        // Wall-clock time; the system's when not given.
        std::function<ContentTime()> now;
        // Called after a switch to new content, to re-apply the interface's theme and strings.
        std::function<void()> reloadAmbient;
    };

    explicit AppContentSource(Options options);
    ~AppContentSource();

    [[nodiscard]] const std::shared_ptr<QuorlContentSource>& contentSource() const
    {
        return m_source;
    }
    [[nodiscard]] const std::shared_ptr<ValueNotifier<std::int64_t>>& generation() const
    {
        return m_generation;
    }

    [[nodiscard]] Task<> attach();
    [[nodiscard]] Task<> applyPending();
    [[nodiscard]] ContentStatus status() const;
    void noteHealthy();
    void suspend();
    void resume();

    // The view loader while a stored reader is attached (also in safe mode), else none.
    [[nodiscard]] std::function<Task<std::optional<QString>>(QString)> viewLoader() const;

    // The update element's source; none until attached.
    [[nodiscard]] const std::shared_ptr<AppUpdateSource>& updateSource() const
    {
        return m_updateSource;
    }
    [[nodiscard]] const std::optional<RuntimeContentConfig>& config() const { return m_config; }
    [[nodiscard]] bool safeModeEngaged() const { return m_safeMode; }
    [[nodiscard]] std::optional<UpdateOutcome> lastOutcome() const { return m_lastOutcome; }
    // The launch check, for callers that wait for it (tests, benchmarks); none before attach.
    [[nodiscard]] bool launchCheckRunning() const { return m_launchCheckRunning; }

    // Forgets that this process noted a start (tests run several "processes" in one).
    static void resetProcessHealthForTests();

private:
    [[nodiscard]] Task<std::optional<UpdateOutcome>> ask(std::optional<Duration> timeout);
    [[nodiscard]] Task<> launchCheck();
    void periodicCheck();
    [[nodiscard]] Task<> setUp();

    Options m_options;
    std::shared_ptr<QuorlContentSource> m_source;
    std::shared_ptr<ValueNotifier<std::int64_t>> m_generation;
    std::optional<RuntimeContentConfig> m_config;
    std::shared_ptr<RevisionStore> m_store;
    std::shared_ptr<RevisionContentReader> m_storedReader;
    std::shared_ptr<RevisionContentReader> m_shippedReader;
    std::shared_ptr<ContentTransport> m_transport;
    std::shared_ptr<AppUpdateSource> m_updateSource;
    UpdatePoller m_poller;
    bool m_safeMode = false;
    bool m_notedStart = false;
    bool m_launchCheckRunning = false;
    std::optional<UpdateOutcome> m_lastOutcome;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quorl

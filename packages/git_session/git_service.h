#pragma once

// The git side of one project window: follows the window's project (its folder, saves and file
// changes), finds and configures the git engine once, owns the SSH key manager, and builds the
// window's GitSession with the collaborators it works through: the author kept in the editor's
// preferences, the tokens in the platform's secret storage, the project's manifest, the SSH key
// and the open editor documents.
//
// Ownership and threads: the editor plug-in makes one service per window at start and disposes it
// at shutdown and before an update is applied. Made, called and disposed on the window's engine
// thread. The session outlives dispose() only while its own work runs.

#include "git_session/git_collaborators.h"
#include "git_session/git_session.h"
#include "git_session/screen_snapshot_diff.h"

#include "git/git_sidecar_locator.h"
#include "git/ssh_key_manager.h"

#include "async/notifier.h"
#include "async/subscription.h"
#include "async/task.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class EditorProjectState;
class OpenDocuments;
class ProjectService;

// The two author keys of the editor's preferences ("gitAuthorName", "gitAuthorEmail").
class GitAuthorPrefs {
public:
    virtual ~GitAuthorPrefs();
    [[nodiscard]] virtual QString authorName() const = 0;
    [[nodiscard]] virtual QString authorEmail() const = 0;
    virtual void setAuthor(const QString& name, const QString& email) = 0;
};

class GitService {
public:
    struct Options {
        EditorProjectState* projectState = nullptr;
        ProjectService* projectService = nullptr;
        // The save status of the open document and whether it now reads "saved".
        ChangeNotifier* saveStatus = nullptr;
        std::function<bool()> isSaved;
        // None before the preference store exists.
        std::function<GitAuthorPrefs*()> prefs;
        // The signed-in account's e-mail with an empty name, or none.
        std::function<std::optional<GitIdentity>()> suggestedIdentity;
        // The language code of the editor's texts ("en", "ru"), for drafted commit messages.
        std::function<QString()> locale;
        // The platform's secret storage; none keeps tokens in memory only.
        std::optional<SecureGitCredentialStore::Storage> secretStorage;
        Environment environment = processEnvironment();
        QString editorExecutable;
        // The engine's path; the locator's search and probe unless given (tests).
        std::function<std::optional<QString>()> locate;
        // The file-exists test for finding ssh (tests).
        FileExists exists = regularFileExists;
        // The editor's theme and strings recipe for the screen pictures; none: the editor's own.
        std::function<std::optional<SnapshotRecipe>()> snapshotRecipe;
    };

    explicit GitService(Options options);
    ~GitService();
    GitService(const GitService&) = delete;
    GitService& operator=(const GitService&) = delete;

    [[nodiscard]] const std::shared_ptr<GitSession>& session() const { return m_session; }
    // The window's screen pictures; the studio tells it where to draw.
    [[nodiscard]] OffscreenScreenSnapshots& snapshots() const { return *m_snapshots; }
    // The one engine of the service: located on the first project root, or now when asked before.
    [[nodiscard]] std::shared_ptr<SidecarGitEngine> engine();
    // The code editor's open documents: flushed before and reconciled after each operation.
    void attachBuffers(OpenDocuments* documents);
    [[nodiscard]] Task<> dispose();

    // For an environment, its HOME, else USERPROFILE, else "", joined with ".quorl".
    [[nodiscard]] static QString quorlHome(const Environment& environment);

    [[nodiscard]] const std::optional<QString>& sshPath() const { return m_sshPath; }
    [[nodiscard]] SshKeyManager& sshKeys() { return m_sshKeys; }
    // The configuration last sent to the engine (tests).
    [[nodiscard]] const std::optional<GitEngineConfig>& lastConfig() const { return m_lastConfig; }
    // How many times the engine was located (tests).
    [[nodiscard]] int locations() const { return m_locations; }

private:
    class AuthorStore;
    class ProjectAccess;
    class SshAccess;
    class DocumentBuffers;

    void onProjectRoot(std::optional<QString> root);
    // Finds the engine (once) and sends it the configuration.
    void locateEngine();
    void configureEngine();
    [[nodiscard]] GitEngineConfig engineConfig() const;

    Options m_options;
    std::optional<QString> m_sshPath;
    SshKeyManager m_sshKeys;
    std::shared_ptr<WorktreeBuffers> m_buffers;
    std::shared_ptr<SidecarGitEngine> m_engine;
    std::shared_ptr<OffscreenScreenSnapshots> m_snapshots;
    // The open project's folder, which the screen snapshots read below.
    std::shared_ptr<std::optional<QString>> m_snapshotRoot =
        std::make_shared<std::optional<QString>>();
    std::shared_ptr<GitSession> m_session;
    Subscription m_projectSub;
    std::vector<Subscription> m_watchSubs;
    Subscription m_saveSub;
    std::optional<GitEngineConfig> m_lastConfig;
    int m_locations = 0;
    bool m_disposed = false;
};

} // namespace quorl

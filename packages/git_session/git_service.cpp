/*
 * Ties one git session to a project window. Small adapters turn the preferences, project service,
 * SSH keys and open documents into the interfaces the session works through, and the constructor
 * hands them over together with callbacks for the engine and the buffers. From then on a new
 * project folder reaches the session as a new root, and saves and file changes reach it as
 * refreshes. The engine is made once, on first need, and is configured then and again whenever an
 * SSH key has been ensured. dispose() ends the session before it stops the engine.
 */
#include "git_session/git_service.h"

#include "git_session/git_calls.h"

#include "code_editor/open_documents.h"
#include "common/app_logger.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_service.h"
#include "fs/files.h"
#include "fs/path_guard.h"

namespace quorl {

namespace {

// A screen or data file larger than this is not drawn in a snapshot.
constexpr qint64 kSnapshotFileBytes = qint64(1) << 20;

void serviceLog(const QString& line)
{
    LogFacade(QStringLiteral("GitService")).debug(line);
}

} // namespace

GitAuthorPrefs::~GitAuthorPrefs() = default;

// ---- Collaborators of the session

class GitService::AuthorStore final : public GitAuthorStore {
public:
    explicit AuthorStore(std::function<GitAuthorPrefs*()> prefs)
        : m_prefs(std::move(prefs))
    {}
    std::optional<GitIdentity> read() const override
    {
        // The getter is asked on each call, because the preference store may appear later than the
        // service. An incomplete author counts as none.
        GitAuthorPrefs* prefs = m_prefs ? m_prefs() : nullptr;
        if (!prefs)
            return std::nullopt;
        GitIdentity identity{prefs->authorName(), prefs->authorEmail()};
        if (!identity.isComplete())
            return std::nullopt;
        return identity;
    }
    void write(const GitIdentity& identity) override
    {
        // Without a preference store the author is dropped silently.
        if (GitAuthorPrefs* prefs = m_prefs ? m_prefs() : nullptr)
            prefs->setAuthor(identity.name, identity.email);
    }

private:
    std::function<GitAuthorPrefs*()> m_prefs;
};

class GitService::ProjectAccess final : public GitProjectAccess {
public:
    ProjectAccess(ProjectService* projects, std::function<std::optional<GitIdentity>()> suggested)
        : m_projects(projects)
        , m_suggested(std::move(suggested))
    {}
    std::optional<ProjectManifest> manifest() const override
    {
        // None both without a project service and while the service holds no manifest.
        if (!m_projects || !m_projects->manifest().value())
            return std::nullopt;
        return *m_projects->manifest().value();
    }
    Task<Result<void>> saveManifest(ProjectManifest manifest) override
    {
        if (!m_projects)
            co_return tl::unexpected(Error(u"GitError"_qs, u"no project is open"_qs));
        auto saving = m_projects->save(std::move(manifest));
        co_return co_await std::move(saving);
    }
    std::optional<GitIdentity> suggestedIdentity() const override
    {
        return m_suggested ? m_suggested() : std::nullopt;
    }

private:
    ProjectService* m_projects;
    std::function<std::optional<GitIdentity>()> m_suggested;
};

class GitService::SshAccess final : public GitSshAccess {
public:
    explicit SshAccess(GitService& service)
        : m_service(service)
    {}
    bool hasKey() const override { return m_service.m_sshKeys.hasKey(); }
    std::optional<QString> publicKey() const override
    {
        return m_service.m_sshKeys.readPublicKey();
    }
    Task<Result<QString>> ensureKey() override
    {
        // engineConfig() names the key file only once the key exists, so an engine configured
        // earlier must be told again. The key is returned without waiting for the engine's answer.
        Result<QString> key = m_service.m_sshKeys.ensureKey();
        if (key)
            m_service.configureEngine();
        co_return key;
    }
    bool sshFound() const override { return m_service.m_sshPath.has_value(); }

private:
    GitService& m_service;
};

class GitService::DocumentBuffers final : public WorktreeBuffers {
public:
    // The documents are not owned and must outlive this adapter. The pointer is not checked here,
    // as attachBuffers() makes an adapter only for non-null documents.
    explicit DocumentBuffers(OpenDocuments* documents)
        : m_documents(documents)
    {}
    Task<> flushAll() override
    {
        auto flushing = m_documents->flushAll();
        co_await std::move(flushing);
    }
    Task<> reconcileAll() override
    {
        auto reconciling = m_documents->reconcileAll();
        co_await std::move(reconciling);
    }

private:
    OpenDocuments* m_documents;
};

// ---- The service

QString GitService::quorlHome(const Environment& environment)
{
    // Windows usually sets USERPROFILE and not HOME. An empty value counts as unset.
    QString home = environment.value(u"HOME"_qs);
    if (home.isEmpty())
        home = environment.value(u"USERPROFILE"_qs);
    return home + u"/.quorl";
}

// The initialisers read earlier members, so the header must keep declaring m_options before
// m_sshPath and m_sshPath before m_sshKeys. When no ssh is found, the key manager gets no
// ssh-keygen path.
GitService::GitService(Options options)
    : m_options(std::move(options))
    , m_sshPath(resolveSsh(m_options.environment, m_options.exists))
    , m_sshKeys(m_sshPath ? std::optional<QString>(sshKeygenBeside(*m_sshPath)) : std::nullopt,
                quorlHome(m_options.environment))
    , m_buffers(std::make_shared<NoWorktreeBuffers>())
{
    m_snapshots = std::make_shared<OffscreenScreenSnapshots>();
    m_snapshots->recipeProvider = m_options.snapshotRecipe;
    // The working tree is read below the project only: the paths come from its documents.
    const std::shared_ptr<std::optional<QString>> root = m_snapshotRoot;
    // The loaders hold the shared root and not the service, so they follow a change of project and
    // stay valid if the snapshots outlive the service. No open project, a path that
    // resolveInside() refuses and a failed read all give none.
    m_snapshots->diskLoader = [root](const QString& path) -> std::optional<QString> {
        if (!*root)
            return std::nullopt;
        const Result<QString> inside = resolveInside(**root, path);
        if (!inside)
            return std::nullopt;
        Result<QString> text = readTextFile(*inside, kSnapshotFileBytes);
        return text ? std::optional<QString>(std::move(*text)) : std::nullopt;
    };
    m_snapshots->workingTreeRoot = [root] { return *root; };
    // The values are matched by position, so their order must follow the fields of Collaborators.
    // Buffers and engine are passed as callbacks: attachBuffers() can swap the buffers later, and
    // the engine is not searched for before it is needed.
    GitSession::Collaborators collaborators{
        std::make_shared<AuthorStore>(m_options.prefs),
        [this] { return m_buffers; },
        std::make_shared<SecureGitCredentialStore>(m_options.secretStorage),
        [this] { return engine(); },
        std::make_shared<ProjectAccess>(m_options.projectService, m_options.suggestedIdentity),
        std::make_shared<SshAccess>(*this),
        nullptr,
        m_options.locale,
        m_snapshots,
    };
    // Must come before the subscriptions below, whose callbacks use m_session.
    m_session = GitSession::create(std::move(collaborators));

    if (m_options.projectState) {
        ValueNotifier<std::optional<QString>>& paths = m_options.projectState->projectPath();
        m_projectSub = paths.addListener([this, &paths] { onProjectRoot(paths.value()); });
        // Takes up a project that is already open. The listener also passes on an empty path,
        // while this first call is made only for a real one.
        if (paths.value())
            onProjectRoot(paths.value());
    }
    if (m_options.saveStatus)
        m_saveSub = m_options.saveStatus->addListener([this] {
            // The status also changes for other reasons than a finished save; only a status that
            // now reads saved refreshes the session.
            if (m_options.isSaved && m_options.isSaved())
                m_session->refresh();
        });
    if (ProjectService* projects = m_options.projectService) {
        m_watchSubs.push_back(
            projects->sourceChanges().listen([this](const QStringList&) { m_session->refresh(); }));
        m_watchSubs.push_back(projects->ambientChanges().listen(
            [this](const AmbientChange&) { m_session->refresh(); }));
        m_watchSubs.push_back(
            projects->assetChanges().listen([this](const QStringList&) { m_session->refresh(); }));
    }
}

GitService::~GitService()
{
    // The callbacks capture `this`, so they are cut before the members go. Stopping the engine has
    // to be awaited, which a destructor cannot do; dispose() does that.
    m_projectSub.cancel();
    for (Subscription& sub : m_watchSubs)
        sub.cancel();
    m_saveSub.cancel();
}

void GitService::onProjectRoot(std::optional<QString> root)
{
    if (m_disposed)
        return;
    *m_snapshotRoot = root;
    // The snapshot root and the engine are in place before the session hears of the project, so
    // work it starts at once finds both.
    locateEngine();
    (void)m_session->onProjectRoot(std::move(root));
}

std::shared_ptr<SidecarGitEngine> GitService::engine()
{
    // After dispose() has dropped the engine, or when there never was one, callers get an engine
    // without a path and no new search begins. While dispose() still waits, the old engine is
    // handed out.
    if (m_disposed && !m_engine)
        return std::make_shared<SidecarGitEngine>(std::nullopt);
    locateEngine();
    return m_engine;
}

void GitService::locateEngine()
{
    if (m_engine)
        return;
    ++m_locations;
    std::optional<QString> path;
    if (m_options.locate) {
        path = m_options.locate();
    } else {
        GitSidecarLocator locator(m_options.environment, m_options.editorExecutable);
        path = locator.resolve();
    }
    // The engine object is made even when no path was found. That keeps m_engine set, so a failed
    // search is not repeated on the next call.
    m_engine = std::make_shared<SidecarGitEngine>(
        path, [](const QString& line) { serviceLog(u"[git] " + line); });
    if (!path) {
        serviceLog(QStringLiteral("[git] no engine in this build — git is off"));
        return;
    }
    configureEngine();
}

// Built afresh from the preferences and key files as they are now. Without ssh the whole SSH part
// is left out, and an incomplete author is left out too.
GitEngineConfig GitService::engineConfig() const
{
    GitAuthorPrefs* prefs = m_options.prefs ? m_options.prefs() : nullptr;
    const GitIdentity author{prefs ? prefs->authorName() : QString(),
                             prefs ? prefs->authorEmail() : QString()};
    GitEngineConfig config;
    if (m_sshPath) {
        SshConfig ssh;
        ssh.command = *m_sshPath;
        if (m_sshKeys.hasKey())
            ssh.keyPath = m_sshKeys.privateKeyPath();
        ssh.knownHostsPath = m_sshKeys.knownHostsPath();
        config.ssh = ssh;
    }
    if (author.isComplete())
        config.identity = author;
    return config;
}

void GitService::configureEngine()
{
    if (!m_engine)
        return;
    const GitEngineConfig config = engineConfig();
    // Recorded before the engine answers, so it shows what was sent, not what was accepted. A
    // failure is only logged.
    m_lastConfig = config;
    m_engine->configure(config, [](GitOp<GitNothing> done) {
        if (!done)
            serviceLog(u"[git] configure failed: " + asGitError(done.error()).toText());
    });
}

void GitService::attachBuffers(OpenDocuments* documents)
{
    // Null leaves the current buffers in place, at first the NoWorktreeBuffers from the
    // constructor.
    if (documents)
        m_buffers = std::make_shared<DocumentBuffers>(documents);
}

Task<> GitService::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the first wait, so a second call returns at once, without waiting for the first
    // to finish, and onProjectRoot() ignores later changes.
    m_disposed = true;
    // Writes a draft still waiting and stops the session's notifications.
    m_session->dispose();
    m_projectSub.cancel();
    for (Subscription& sub : m_watchSubs)
        sub.cancel();
    m_saveSub.cancel();
    if (m_engine) {
        // The local copy keeps the engine alive until its stop callback has run. engineCall()
        // turns that callback into something to await, and only then is the member dropped.
        const std::shared_ptr<SidecarGitEngine> engine = m_engine;
        auto stopping = engineCall<GitNothing>([engine](GitOpDone<GitNothing> done) {
            engine->dispose([done] { done(GitNothing{}); });
        });
        co_await std::move(stopping);
        m_engine.reset();
    }
}

} // namespace quorl

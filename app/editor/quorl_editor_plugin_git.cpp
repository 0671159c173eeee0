// The window's git service: made once at start, read by the git data element through its read
// side, handed the code editor's open documents, and disposed by the "git" shutdown step.

#include "editor/quorl_editor_plugin.h"

#include "editor/commit_message_wiring.h"
#include "editor/editor_window_services.h"
#include "shell/secret_service_store.h"

#include "ai_ui/shell/platform_account.h"
#include "editor_core/editor_project_state.h"
#include "editor_core/project_consent_gate.h"
#include "editor_core/projects_directory.h"
#include "git_session/agent_git_tools.h"
#include "git_session/git_service.h"
#include "git_session/git_session_read_side.h"
#include "editor/studio/studio_hooks.h"
#include "theme_scheme/default_theme.h"

#include "toolkit/widgets/overlay.h"

#include <QDir>
#include <QFileInfo>

#include <QCoreApplication>

namespace quorl {

namespace {

// The author keys of the editor's preferences, read afresh at each use.
class EditorAuthorPrefs final : public GitAuthorPrefs {
public:
    // Keeps the function and not its result, so preferences that appear or change after
    // construction are still found.
    explicit EditorAuthorPrefs(std::function<std::optional<EditorAppPrefs>()> prefs)
        : m_prefs(std::move(prefs))
    {}
    QString authorName() const override
    {
        // Missing preferences and an unset name both come out as an empty string, so a caller
        // cannot tell them apart.
        const std::optional<EditorAppPrefs> prefs = m_prefs();
        return prefs ? prefs->gitAuthorName().value_or(QString()) : QString();
    }
    QString authorEmail() const override
    {
        const std::optional<EditorAppPrefs> prefs = m_prefs();
        return prefs ? prefs->gitAuthorEmail().value_or(QString()) : QString();
    }
    // Without preferences the new author is dropped silently; otherwise name and email are written
    // one after the other.
    void setAuthor(const QString& name, const QString& email) override
    {
        if (std::optional<EditorAppPrefs> prefs = m_prefs()) {
            prefs->setGitAuthorName(name);
            prefs->setGitAuthorEmail(email);
        }
    }

private:
    std::function<std::optional<EditorAppPrefs>()> m_prefs;
};

// Returns nothing when the secret service cannot be reached. Otherwise both functions share
// ownership of the connection, which stays open as long as either of them exists.
std::optional<SecureGitCredentialStore::Storage> secretStorage()
{
    const std::shared_ptr<SecretServiceStore> store = SecretServiceStore::connect();
    if (!store)
        return std::nullopt;
    return SecureGitCredentialStore::Storage{
        [store](const QString& key) { return store->readSecret(key); },
        [store](const QString& key, const std::optional<QString>& value) -> Result<void> {
            store->writeSecret(key, value);
            return {};
        }};
}

// What a revision's theme and strings are made of: the product's default scheme under the
// project's theme files (a mode per "data/theme/<mode>.json") and its string tables, read from
// the revision itself.
std::optional<SnapshotRecipe> snapshotRecipe(const std::optional<QString>& root)
{
    // Without an open project there is no folder to list, hence no recipe.
    if (!root)
        return std::nullopt;
    SnapshotRecipe recipe;
    recipe.baseThemeDocuments = defaultThemeDocuments();
    // A project without this folder gives an empty listing, and the recipe then has the default
    // scheme alone.
    const QDir themes(*root + u"/data/theme"_qs);
    // The names are listed from the working folder, sorted for a stable order. "dark.json" becomes
    // the layer "dark" with the source "data/theme/dark.json"; that path stays relative to the
    // project because it is looked up inside a revision.
    for (const QString& name : themes.entryList({u"*.json"_qs}, QDir::Files, QDir::Name))
        recipe.themeLayers.emplace_back(QFileInfo(name).completeBaseName(),
                                        QStringList{u"data/theme/"_qs + name});
    // Bare file names of every kind are passed on; which of them count as string tables is decided
    // by quorlStringSourcesOf().
    recipe.stringTables = quorlStringSourcesOf(
        QDir(*root + u"/data/strings"_qs).entryList(QDir::Files, QDir::Name));
    recipe.themeMode = u"light"_qs;
    return recipe;
}

} // namespace

// Builds the service, its commit messages and its read side in one go on the first call. The
// options hold pointers to members of the plug-in and callbacks on it, so the service must not be
// used after the plug-in is gone.
GitService& QuorlEditorPlugin::gitService()
{
    if (m_gitService)
        return *m_gitService;
    // Held by a member, because the prefs callback below gives out only a raw pointer to it.
    m_gitAuthorPrefs = std::make_shared<EditorAuthorPrefs>([this] { return preferences(); });
    GitService::Options options;
    options.projectState = &projectState();
    options.projectService = &projectService();
    options.saveStatus = &saveStatus;
    // Any status other than saved, such as a save still under way, counts as not saved.
    options.isSaved = [this] { return saveStatus.value() == EditorSaveState::saved; };
    options.prefs = [this] { return m_gitAuthorPrefs.get(); };
    // Suggests an identity from the platform account, with the first field left empty. An account
    // that is offline is still known and so counts like a signed-in one; any other status, or an
    // empty account text, gives no suggestion.
    options.suggestedIdentity = [this]() -> std::optional<GitIdentity> {
        if (!m_account)
            return std::nullopt;
        const AccountState account = m_account->state();
        if ((account.status != AccountStatus::signedIn && account.status != AccountStatus::offline)
            || !account.account || account.account->isEmpty())
            return std::nullopt;
        return GitIdentity{QString(), *account.account};
    };
    options.locale = [this] { return editorLanguage(); };
    // Asked for once, here. If the secret service cannot be reached at this moment, the git
    // service goes without this storage for its whole life.
    options.secretStorage = secretStorage();
    options.editorExecutable = QCoreApplication::applicationFilePath();
    // Worked out anew at each call, so a switch of project or an added theme file is picked up.
    options.snapshotRecipe = [this] { return snapshotRecipe(projectState().projectPath().value()); };
    m_gitService = std::make_unique<GitService>(std::move(options));
    // Screen pictures are drawn in the studio window's root overlay, outside its visible area.
    m_gitService->snapshots().overlayProvider = []() -> tk::OverlayState* {
        // The hooks are looked up at each call, since the studio may set its provider after the
        // service is made. Null means there is no overlay to draw in.
        const StudioHookSlots& hooks = StudioHookSlots::current();
        return hooks.snapshotOverlayProvider ? hooks.snapshotOverlayProvider() : nullptr;
    };
    m_gitService->session()->setCommitMessages(makeCommitMessageService(
        [this] { return activeAgentBackendId().value_or(QString()); }, apiTokenProvider()));
    // Made from the same session as the service, so readers see the state that the service
    // changes.
    m_gitReadSide = std::make_shared<GitSessionReadSide>(m_gitService->session());
    return *m_gitService;
}

// Made on first use. The callbacks go back to the plug-in at each call, so engineOf can itself
// bring the git service into being.
AgentGitTools& QuorlEditorPlugin::agentGit()
{
    if (m_agentGit)
        return *m_agentGit;
    AgentGitTools::Options options;
    options.engineOf = [this] { return gitService().engine(); };
    options.workingRoot = [this] { return agentWorkingRoot(); };
    // Network acts do not run straight away: the run is handed to the consent gate together with
    // its folder and destination.
    options.deferNetwork = [this](GitNetworkAct act, QString folder,
                                  std::optional<QString> destination,
                                  AgentGitTools::NetworkRun run) {
        // Push and pull have their own consent and everything else is asked as a clone, so a new
        // GitNetworkAct value needs its own branch here.
        const ConsentAct consent = act == GitNetworkAct::push   ? ConsentAct::push
                                   : act == GitNetworkAct::pull ? ConsentAct::pull
                                                                : ConsentAct::clone;
        return projectConsentGate().ask(consent, folder, std::move(run), std::nullopt,
                                        std::nullopt, std::move(destination));
    };
    options.projectsFolder = [this] { return projectsDirectory()->ensure(); };
    m_agentGit = std::make_unique<AgentGitTools>(std::move(options));
    return *m_agentGit;
}

// The read side is filled in by gitService(), so that call has to come before the member is
// returned.
std::shared_ptr<GitSessionView> QuorlEditorPlugin::gitReadSide()
{
    (void)gitService();
    return m_gitReadSide;
}

// Looks at the member rather than calling gitService(), which would build a service only to shut
// it down. The pointer stays set afterwards, so a later gitService() returns the disposed service,
// not a new one.
Task<Result<void>> QuorlEditorPlugin::disposeGit()
{
    if (m_gitService) {
        auto disposing = m_gitService->dispose();
        co_await std::move(disposing);
    }
    co_return Result<void>();
}

} // namespace quorl

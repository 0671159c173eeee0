#pragma once

// The git state of the project open in one editor window, and the operations the git window, the
// GitData element and the studio header start on it: following the project folder, the debounced
// refresh (status, history graph, branches, changes with their facts), the selection of a commit
// and the per-file view of diff rows, the operation runner, the branch policy kept in
// project.json, feature branches and their integration by merge or rebase, and the remote with
// its credentials, the connect and attach flows, fetch, pull and push; the commit with its message
// draft (kept in the project's ".quorl/git-message.txt"), the author, the .gitignore, discarding a
// file or a hunk; and the conflicted files with their resolution.
//
// Ownership and threads: the window's git service makes one session (held by shared_ptr, since
// its asynchronous work keeps it alive until that work ends) and keeps it for its own life. Every
// call and every completion runs on the window's engine thread; there are no locks. Counters let a
// newer refresh, facts load, file-view load or conflict load drop an overtaken one's results.
//
// Publishes: a change notification after every visible change; listeners read the fields through
// the getters. Failures never throw out of the session: a GitError becomes `error` and
// `errorDetail`.

#include "git_session/git_collaborators.h"
#include "git_session/git_remote_address.h"

#include "git_session/commit_message_service.h"
#include "git_session/screen_snapshot_diff.h"
#include "git_session/snapshot_diff_result.h"

#include "change_summary/change_facts.h"
#include "change_summary/conflict_markers.h"
#include "change_summary/conflict_proposal.h"
#include "change_summary/unified_rows.h"
#include "editor_builders/git_graph_layout.h"
#include "editor_core/editor_file_system.h"
#include "git/git_error.h"
#include "git/git_records.h"
#include "git/sidecar_git_engine.h"
#include "project/project_git.h"

#include "async/notifier.h"
#include "async/task.h"
#include "engine/timer.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorl {

enum class GitSessionState { noRepo, needsConnect, ready, busy, error, conflicts };
[[nodiscard]] QString gitSessionStateName(GitSessionState state);

enum class GitOutcome {
    committed,
    committedAndPushed,
    connected,
    disconnected,
    fetched,
    finished,
    pulled,
    pushed,
    switched,
};
[[nodiscard]] QString gitOutcomeName(GitOutcome outcome);

enum class GitPendingKind { discard, switchDirty, deleteBranch, abort, disconnect, finish };
[[nodiscard]] QString gitPendingKindName(GitPendingKind kind);

// A question waiting for the user's confirmation.
struct GitPending {
    GitPendingKind kind = GitPendingKind::discard;
    QString arg;
    QString label;
    QString note;
    friend bool operator==(const GitPending&, const GitPending&) = default;
};

// One changed file.
struct GitChangeRow {
    QString path;
    // "added", "deleted", "renamed", "modified" or "conflicted".
    QString kind;
    QString category;
    std::optional<QString> origPath;
    std::optional<ChangeFacts> facts;
};

// The commit author: `name` and `email` are what commits carry; `known` when both are set in the
// repository's own configuration; the suggestions prefill the author form when not known.
struct GitAuthor {
    QString name;
    QString email;
    bool known = false;
    QString suggestedName;
    QString suggestedEmail;
    friend bool operator==(const GitAuthor&, const GitAuthor&) = default;
};

// One conflicted file from the user's point of view: during a rebase the engine's sides are
// exchanged, so `regions[i].ours` and "mine" are always the user's own work.
struct GitConflictRow {
    QString path;
    // "both", "deletedByUs" or "deletedByThem".
    QString kind;
    QString category;
    // At most kGitConflictRegions.
    std::vector<ConflictRegion> regions;
    std::optional<ConflictProposal> proposal;
    bool resolved = false;
};

// The engine of the window, made on first use.
using GitEngineSource = std::function<std::shared_ptr<SidecarGitEngine>()>;
using WorktreeBuffersSource = std::function<std::shared_ptr<WorktreeBuffers>()>;

inline constexpr int kGitHistoryLimit = 200;
inline constexpr int kGitFactsRows = 60;
inline constexpr qint64 kGitFactsMaxText = 262144;
inline constexpr int kGitFoldAbove = 30;
inline constexpr int kGitShownDiffRows = 10;
// The empty tree's id: the parent side of a root commit.
inline constexpr char16_t kGitEmptyTree[] = u"4b825dc642cb6eb9a060e54bf8d69288fbee4904";
// A typed token longer than this is refused.
inline constexpr qsizetype kGitMaxTokenLength = 16384;
// A commit message longer than this is refused.
inline constexpr qsizetype kGitMaxCommitMessage = 65536;
// A draft file larger than this is not loaded.
inline constexpr qint64 kGitMaxDraftBytes = 65536;
// A .gitignore larger than this is left alone.
inline constexpr qint64 kGitMaxGitignoreBytes = qint64(1) << 20;
inline constexpr int kGitConflictRegions = 3;

class GitSession final : public ChangeNotifier, public std::enable_shared_from_this<GitSession> {
public:
    struct Collaborators {
        std::shared_ptr<GitAuthorStore> authorStore;
        WorktreeBuffersSource buffers;
        std::shared_ptr<GitCredentialStore> credentials;
        GitEngineSource engine;
        std::shared_ptr<GitProjectAccess> project;
        std::shared_ptr<GitSshAccess> ssh;
        // The session's writes into the project; the local file system when none.
        std::shared_ptr<EditorFileSystem> files = {};
        // The language code of the editor's texts ("en", "ru"); "en" when none.
        std::function<QString()> locale = {};
        // The window's screen pictures; none: a changed screen's picture is unavailable.
        std::shared_ptr<OffscreenScreenSnapshots> snapshots = {};
    };
    struct Options {
        Duration refreshDelay = Duration::fromMilliseconds(400);
    };

    [[nodiscard]] static std::shared_ptr<GitSession> create(Collaborators collaborators,
                                                            Options options);
    [[nodiscard]] static std::shared_ptr<GitSession> create(Collaborators collaborators)
    {
        return create(std::move(collaborators), Options{});
    }
    ~GitSession() override;

    // Category of a changed path: "project", "brandkit", "screens", "translations", "theme",
    // "assets", "data", "docs" or "other".
    [[nodiscard]] static QString categoryOfPath(const QString& path);

    // ---- The project and the refresh
    Task<> onProjectRoot(std::optional<QString> root);
    // Debounced; nothing while no repository is open.
    void refresh();
    Task<> refreshNow();
    void dispose();

    // ---- Selection and the per-file view
    Task<> select(QString id);
    Task<> showFiles();
    Task<> toggleFold(QString path);
    void toggleLines(const QString& path);
    [[nodiscard]] bool isFolded(const QString& path) const { return m_folded.contains(path); }
    [[nodiscard]] bool linesExpandedOf(const QString& path) const
    {
        return m_linesExpanded.contains(path);
    }
    [[nodiscard]] std::vector<DiffRow> linesOf(const QString& path) const;
    [[nodiscard]] int hiddenLinesOf(const QString& path) const;
    [[nodiscard]] QString lineStateOf(const QString& path) const;
    [[nodiscard]] QString pictureStateOf(const QString& path) const;
    // The PNG bytes of a screen picture by its key, from the window's snapshot cache; none for a
    // key it does not hold.
    [[nodiscard]] std::optional<QByteArray> snapshotBytes(const QString& key) const
    {
        if (m_snapshotBytes)
            return m_snapshotBytes(key);
        return m_c.snapshots ? m_c.snapshots->bytes(key) : std::nullopt;
    }
    void setSnapshotBytes(std::function<std::optional<QByteArray>(const QString&)> source)
    {
        m_snapshotBytes = std::move(source);
    }
    // The screen comparison of a shown screen file; none while there is none (or it is folded).
    [[nodiscard]] std::optional<SnapshotDiffResult> pictureOf(const QString& path) const;
    void resetWindowSize() { m_maximized = false; }
    void toggleWindowSize();
    void dismissOutcome();
    void dismissError();

    // ---- Commit, message draft and local changes
    // The editor plug-in sets the drafting service after construction; without it drafts are
    // made by rule.
    void setCommitMessages(std::shared_ptr<const CommitMessageService> service)
    {
        m_commitMessages = std::move(service);
    }
    void setDraft(const QString& text);
    Task<> generateMessage();
    Task<> commit(QString message);
    Task<> init();
    void askDiscard(const QString& path);
    Task<> revertHunk(QString path, int hunk);
    Task<> setAuthor(QString name, QString email);
    Task<> onCloudPublished(QString label);

    // ---- Conflicts
    Task<> resolveMine(QString path);
    Task<> resolveTheirs(QString path);
    Task<> applyProposal(QString path);

    // ---- Branches and integration
    [[nodiscard]] GitPolicy policy() const;
    [[nodiscard]] QString mainBranch() const;
    [[nodiscard]] QString currentBranch() const;
    [[nodiscard]] std::vector<GitBranch> branches() const;
    [[nodiscard]] bool isFeature() const;
    [[nodiscard]] bool conflictsResolved() const;
    Task<> setPolicy(QString key, QString value);
    Task<> createFeature(QString name);
    Task<> switchBranch(QString name);
    void askDeleteBranch(const QString& name);
    void askFinish();
    void askAbort();
    Task<> abortIntegration();
    Task<> continueIntegration();
    void cancelPending();
    Task<> confirmPending();
    Task<> syncBranch();

    // ---- Remotes
    void openConnect();
    void closeConnect();
    void draftUrl(const QString& url);
    Task<> newSshKey();
    Task<> testConnection(QString url, QString method, QString token);
    Task<> connect(QString url, QString token);
    Task<> attach(QString url, QString token);
    void askDisconnect();
    Task<> fetch();
    Task<> pull();
    Task<> push();
    // Commits reachable from HEAD in the loaded history and not from `ref`.
    [[nodiscard]] int commitsBeyond(const QString& ref) const;

    // ---- Read side
    [[nodiscard]] const std::optional<QString>& root() const { return m_root; }
    [[nodiscard]] bool hasRepo() const { return m_repo.has_value(); }
    [[nodiscard]] GitSessionState state() const { return m_state; }
    [[nodiscard]] bool available() const { return m_available; }
    [[nodiscard]] const QString& busyOp() const { return m_busyOp; }
    [[nodiscard]] const std::optional<QString>& error() const { return m_error; }
    [[nodiscard]] const std::optional<QString>& errorDetail() const { return m_errorDetail; }
    [[nodiscard]] const QString& connectReason() const { return m_connectReason; }
    [[nodiscard]] const GitStatus& status() const { return m_status; }
    [[nodiscard]] const std::vector<GitCommit>& commits() const { return m_commits; }
    [[nodiscard]] const std::vector<GitGraphRow>& graph() const { return m_graph; }
    [[nodiscard]] const std::vector<GitChangeRow>& changes() const { return m_changes; }
    [[nodiscard]] const QString& selected() const { return m_selected; }
    [[nodiscard]] const std::optional<GitCommit>& selectedCommit() const
    {
        return m_selectedCommit;
    }
    [[nodiscard]] const std::vector<GitChangeRow>& selectedFiles() const
    {
        return m_selectedFiles;
    }
    [[nodiscard]] const QString& message() const { return m_message; }
    [[nodiscard]] int messageRevision() const { return m_messageRevision; }
    [[nodiscard]] const std::optional<GitPending>& pending() const { return m_pending; }
    [[nodiscard]] const std::optional<GitOutcome>& outcome() const { return m_outcome; }
    [[nodiscard]] const QString& outcomeLabel() const { return m_outcomeLabel; }
    [[nodiscard]] const std::optional<ProjectGit>& projectGit() const { return m_projectGit; }
    [[nodiscard]] const QString& view() const { return m_view; }
    [[nodiscard]] const GitConnectDraft& connectDraft() const { return m_connectDraft; }
    [[nodiscard]] const GitRemoteInfo& remote() const { return m_remote; }
    [[nodiscard]] const std::vector<GitBranch>& localBranches() const { return m_localBranches; }
    [[nodiscard]] const std::vector<GitRemoteBranch>& remoteBranches() const
    {
        return m_remoteBranches;
    }
    [[nodiscard]] const QSet<QString>& branchCommits() const { return m_branchCommits; }
    [[nodiscard]] const std::vector<GitConflictRow>& conflicts() const { return m_conflicts; }
    [[nodiscard]] const GitAuthor& author() const { return m_author; }
    [[nodiscard]] bool generating() const { return m_generating; }
    [[nodiscard]] const QString& messageNote() const { return m_messageNote; }
    [[nodiscard]] bool draftPumping() const { return m_draftPumping; }
    // How many times the draft writer wrote or deleted the draft file (for its benchmark).
    [[nodiscard]] int draftWrites() const { return m_draftWrites; }
    [[nodiscard]] const QString& conflictSource() const { return m_conflictSource; }
    [[nodiscard]] const QString& finishingBranch() const { return m_finishingBranch; }
    [[nodiscard]] const QString& finishStage() const { return m_finishStage; }
    [[nodiscard]] const QString& remoteBranchToDelete() const { return m_remoteBranchToDelete; }
    [[nodiscard]] bool maximized() const { return m_maximized; }
    // How many status requests this session has sent (for the debounce's benchmark).
    [[nodiscard]] int statusRequests() const { return m_statusRequests; }

private:
    GitSession(Collaborators collaborators, Options options);

    // ---- Refresh and the file view
    void fail(const GitError& error);
    [[nodiscard]] std::optional<QString> mainTip(const std::vector<GitBranch>& branches) const;
    [[nodiscard]] static QSet<QString> mainChain(const std::vector<GitCommit>& commits,
                                                 const std::optional<QString>& tip);
    Task<> loadFacts(SidecarGitRepo repo, int generation);
    [[nodiscard]] const std::vector<GitChangeRow>& shownRows() const;
    [[nodiscard]] std::optional<GitChangeRow> rowOfSelection(const QString& path) const;
    struct Sides {
        QString oldText;
        QString newText;
    };
    Task<std::optional<Sides>> sidesOf(GitChangeRow row);
    Task<> readLines(GitChangeRow row, int generation);
    Task<> drawPicture(GitChangeRow row, int generation);
    Task<std::optional<QString>> blobText(SidecarGitRepo repo, QString rev, QString path);
    // Every text file under "quorl" and "data" at the revision; empty on any failure.
    Task<SnapshotFiles> filesAt(QString revision);
    // The working tree's text of a project file; a link reads as its target, as git keeps it.
    [[nodiscard]] std::optional<QString> worktreeText(const QString& path) const;
    static QString kindOfStatus(const QString& letter);
    void forgetFiles();
    [[nodiscard]] bool statusIsBusy() const;

    // ---- The runner and the branch flow
    using Body = std::function<Task<>()>;
    Task<> run(QString op, Body body);
    Task<> createFeatureBody(QString name);
    Task<> switchBranchBody(QString name);
    Task<> land(SidecarGitRepo repo, QString branch, QString stage);
    Task<> finishResume(SidecarGitRepo repo);
    Task<> finishNow();
    Task<> deleteBranchNow(QString name);
    Task<> deleteBranchBody(QString name);
    Task<> continueBody();
    Task<> abortBody();
    Task<> disconnectNow();
    Task<> disconnectBody();
    Task<> connectBody(QString url, QString token);
    Task<> attachBody(QString url, QString token);
    Task<> fetchBody();
    Task<> pullBody();
    Task<> pushBody();
    [[nodiscard]] bool idle() const { return m_busyOp.isEmpty(); }
    [[nodiscard]] bool hasRemoteAddress() const { return !m_remote.url.isEmpty(); }

    // ---- Commit side
    struct DraftToSave {
        QString folder;
        QString text;
    };
    [[nodiscard]] EditorFileSystem& files();
    [[nodiscard]] QString locale() const;
    [[nodiscard]] static QString draftFile(const QString& folder);
    Task<> loadDraft();
    void scheduleDraftSave();
    void pumpDraft();
    Task<> draftLoop();
    Task<> saveDraft(QString folder, QString text);
    void clearDraft();
    Task<> commitBody(QString message);
    Task<> sendAfterSaving(SidecarGitRepo repo);
    Task<> initBody();
    Task<> ensureGitignore();
    Task<> discardNow(QString path);
    Task<> discardBody(GitChangeRow row);
    Task<> revertHunkBody(GitChangeRow row, int hunk);
    Task<> loadAuthor();
    [[nodiscard]] std::vector<ChangeFacts> factsForMessage() const;
    [[nodiscard]] std::optional<GitChangeRow> changeRow(const QString& path) const;
    // The resolved path of a project file; throws io "<path> is outside the project".
    Task<QString> insideProject(QString path);
    Task<> writeProjectFile(QString path, QString text);
    Task<> deleteProjectFile(QString path);

    // ---- Conflicts
    [[nodiscard]] bool sidesSwapped() const { return m_status.state == u"rebase"; }
    Task<> loadConflicts(SidecarGitRepo repo, std::vector<GitConflictEntry> entries);
    Task<GitConflictRow> conflictRow(SidecarGitRepo repo, GitConflictEntry entry);
    Task<> resolve(QString path, bool mine);
    Task<> resolveBody(GitConflictEntry entry, bool mine);
    Task<> applyProposalBody(QString path, QString text);
    void markResolved(const QString& path);
    void startConflictLoad();

    // ---- Remotes
    Task<> loadRemote();
    Task<> writeManifestRemote(QString url, std::optional<QString> remoteHead);
    void seedConnect();
    void openReconnect(const GitError& error);
    Task<bool> prepareAccess(QString url, QString token);
    Task<> setRemote(SidecarGitRepo repo, QString url, QString token);
    Task<> adoptUpstream(SidecarGitRepo repo);
    Task<std::optional<QString>> landingBranch(SidecarGitRepo repo);
    [[nodiscard]] std::optional<GitAuth> authFor(const QString& url) const;
    // The typed token as credential; throws invalidRequest for a token that may not travel.
    [[nodiscard]] std::optional<GitAuth> authFrom(const QString& url, const QString& token) const;
    [[nodiscard]] static QString nameForConnect(const GitError& error);
    // Checks an address typed by the user before it reaches the engine; throws invalidRequest.
    static void checkRemoteAddress(const QString& url);
    static void checkToken(const QString& url, const QString& token);
    Task<> saveGitSection(ProjectGit section);
    void notify();

    Collaborators m_c;
    Options m_options;
    bool m_disposed = false;

    std::optional<QString> m_root;
    std::optional<SidecarGitRepo> m_repo;
    GitSessionState m_state = GitSessionState::noRepo;
    bool m_available = true;
    QString m_busyOp;
    std::optional<QString> m_error;
    std::optional<QString> m_errorDetail;
    QString m_connectReason;
    GitStatus m_status;
    std::vector<GitCommit> m_commits;
    std::vector<GitGraphRow> m_graph;
    std::vector<GitChangeRow> m_changes;
    QString m_selected = QStringLiteral("changes");
    std::optional<GitCommit> m_selectedCommit;
    std::vector<GitChangeRow> m_selectedFiles;
    QString m_message;
    int m_messageRevision = 0;
    std::optional<GitPending> m_pending;
    std::optional<GitOutcome> m_outcome;
    QString m_outcomeLabel;
    std::optional<ProjectGit> m_projectGit;
    QString m_view = QStringLiteral("main");
    GitConnectDraft m_connectDraft;
    GitRemoteInfo m_remote;
    std::vector<GitBranch> m_localBranches;
    std::vector<GitRemoteBranch> m_remoteBranches;
    QSet<QString> m_branchCommits;
    std::vector<GitConflictRow> m_conflicts;
    int m_conflictsGeneration = 0;
    GitAuthor m_author;
    bool m_generating = false;
    QString m_messageNote;
    std::optional<DraftToSave> m_draftToSave;
    bool m_draftPumping = false;
    int m_draftWrites = 0;
    std::shared_ptr<const CommitMessageService> m_commitMessages;
    std::shared_ptr<EditorFileSystem> m_localFiles;
    QString m_conflictSource;
    QString m_finishingBranch;
    QString m_finishStage;
    QString m_remoteBranchToDelete;
    std::optional<QString> m_lastBranch;
    QHash<QString, std::vector<DiffRow>> m_lines;
    QHash<QString, QString> m_lineStates;
    QHash<QString, QString> m_pictureStates;
    QHash<QString, SnapshotDiffResult> m_pictures;
    std::function<std::optional<QByteArray>(const QString&)> m_snapshotBytes;
    // The files of the last revisions read for pictures, oldest first, at most 9.
    std::vector<std::pair<QString, SnapshotFiles>> m_treeCache;
    QSet<QString> m_folded;
    QSet<QString> m_linesExpanded;
    QString m_fileListKey;
    bool m_maximized = false;
    Timer m_refreshTimer;
    int m_refreshGeneration = 0;
    int m_factsGeneration = 0;
    int m_filesGeneration = 0;
    int m_statusRequests = 0;
};

} // namespace quorl

#pragma once

// The typed layer over the engine client: SidecarGitEngine opens, creates and clones repositories,
// probes remotes and configures the engine; SidecarGitRepo turns each repository operation into one
// engine request and its reply into a result record (git_records.h).
//
// An engine built without an executable path has no client: its operations fail with
// engineMissing and nothing starts. Handles are light: they hold the client and the folder, and
// their requests fail once the engine is disposed. Created and called on one engine thread;
// completions run there.

#include "git/git_records.h"
#include "git/sidecar_client.h"

#include "engine/timer.h"

#include <QHash>

#include <memory>
#include <variant>

namespace quorl {

// A failed operation: the engine's GitError, or a reply that broke the decoding rules
// (Error kind "TypeError" or "FormatError").
using GitOpError = std::variant<GitError, Error>;
template <class T> using GitOp = tl::expected<T, GitOpError>;
template <class T> using GitOpDone = std::function<void(GitOp<T>)>;
struct GitNothing {};

enum class PullStrategy { rebase, merge, ffOnly };
enum class MergeFavor { normal, ours, theirs };
[[nodiscard]] QString wireName(PullStrategy strategy);
[[nodiscard]] QString wireName(MergeFavor favor);

class SidecarGitRepo {
public:
    SidecarGitRepo(std::shared_ptr<SidecarClient> client, QString root);
    const QString& root() const { return m_root; }

    void status(GitOpDone<GitStatus> done) const;
    void log(int limit, QStringList from, GitOpDone<GitLog> done) const;
    void branches(GitOpDone<GitBranches> done) const;
    void remotes(GitOpDone<std::vector<GitRemote>> done) const;
    void configGet(bool all,
                   GitOpDone<std::vector<std::pair<QString, std::optional<QString>>>> done) const;
    void configSet(const QHash<QString, QString>& values, GitOpDone<GitNothing> done) const;
    void readTree(const QString& rev,
                  GitOpDone<std::vector<std::pair<QString, QString>>> done) const;
    void showBlob(const QString& rev, const QString& path, GitOpDone<GitBlob> done) const;
    void mergeFile(const GitConflictEntry& entry, MergeFavor favor,
                   GitOpDone<GitMergedFile> done) const;
    void diffNameStatus(const QString& from, const QString& to,
                        GitOpDone<std::vector<GitNameStatus>> done) const;
    void checkout(const QString& branch, GitOpDone<GitCheckoutResult> done) const;
    void fetch(const std::optional<GitAuth>& auth, GitOpDone<GitFetchResult> done) const;
    void pull(const std::optional<GitAuth>& auth, PullStrategy strategy,
              GitOpDone<GitMergeOutcome> done) const;
    void push(const std::optional<GitAuth>& auth, const std::optional<QString>& branch, bool remove,
              GitOpDone<GitPushResult> done) const;
    void merge(const QString& branch, PullStrategy strategy, GitOpDone<GitMergeOutcome> done) const;
    void rebase(const QString& onto, GitOpDone<GitMergeOutcome> done) const;
    void continueOperation(GitOpDone<GitMergeOutcome> done) const;
    void abortOperation(GitOpDone<GitMergeOutcome> done) const;
    void markResolved(const QString& path, const std::optional<QString>& content, bool remove,
                      GitOpDone<std::int64_t> done) const;
    void branchSetUpstream(const QString& name, const QString& upstream,
                           GitOpDone<GitNothing> done) const;
    void reset(const QString& target, GitOpDone<GitResetResult> done) const;
    void remoteAdd(const QString& url, GitOpDone<GitNothing> done) const;
    void remoteSetUrl(const QString& url, GitOpDone<GitNothing> done) const;
    void remoteRemove(GitOpDone<GitNothing> done) const;
    void headSet(const QString& branch, GitOpDone<GitHead> done) const;
    void createBranch(const QString& name, const QString& target,
                      GitOpDone<GitCheckoutResult> done) const;
    void deleteBranch(const QString& name, GitOpDone<GitNothing> done) const;
    void commit(const QString& message, const std::optional<QStringList>& paths,
                GitOpDone<GitCommitResult> done) const;

private:
    template <class T>
    void run(const QString& op, Value args, std::function<T(const Value&)> decode,
             GitOpDone<T> done) const;

    std::shared_ptr<SidecarClient> m_client;
    QString m_root;
};

class SidecarGitEngine {
public:
    // No path: a build without an engine.
    explicit SidecarGitEngine(std::optional<QString> enginePath,
                              std::function<void(const QString&)> onStderr = {});
    // For tests: a client made by the caller.
    explicit SidecarGitEngine(std::shared_ptr<SidecarClient> client);

    void open(const QString& path, GitOpDone<SidecarGitRepo> done);
    void init(const QString& path, const QString& initialBranch, GitOpDone<SidecarGitRepo> done);
    void clone(const QString& path, const QString& url, const std::optional<QString>& branch,
               GitOpDone<SidecarGitRepo> done);
    void probeRemote(const QString& path, const QString& url, const std::optional<GitAuth>& auth,
                     GitOpDone<GitLsRemote> done);
    void configure(const GitEngineConfig& config, GitOpDone<GitNothing> done);
    void dispose(std::function<void()> done);

private:
    bool refuseWithoutClient(const std::function<void(GitOpError)>& fail);

    std::shared_ptr<SidecarClient> m_client;
    std::vector<Timer> m_deferred;
};

} // namespace quorl

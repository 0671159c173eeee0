#pragma once

// The result records of the engine's operations, decoded from reply objects by one set of rules:
// strings are strings or absent/null (the default); numbers are any number, truncated; flags are
// true only for JSON true; lists of strings drop other items; lists of objects and nested objects
// must be what they say. A key of the wrong type fails the whole operation with a type error
// (Error kind "TypeError"), which is not a GitError. Keys not named here are ignored.
//
// Plain values; any thread.

#include "base/error.h"
#include "base/value.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quorl {

// Thrown by the decoders inside this package only; the engine object turns it into an Error.
struct GitDecodeError {
    Error error;
};

struct GitAuth {
    QString username;
    QString token;
    [[nodiscard]] Value toJson() const;
    // "GitAuth(<username>, <redacted>)": the token never appears in text.
    [[nodiscard]] QString toText() const;
};

struct GitHead {
    std::optional<QString> branch;
    bool detached = false;
    bool unborn = false;
    std::optional<QString> oid;
    static GitHead fromJson(const Value& map);
};

struct GitRepoState {
    std::optional<QString> root;
    std::optional<QString> gitDir;
    bool isBare = false;
    std::optional<QString> state;
    GitHead head;
    static GitRepoState fromJson(const Value& map);
};

struct GitStatusEntry {
    QString path;
    std::optional<QString> origPath;
    QString index = u"none"_qs;
    QString worktree = u"none"_qs;
    bool conflicted = false;
    // "conflicted", "deleted", "renamed", "added" or "modified".
    [[nodiscard]] QString kind() const;
    [[nodiscard]] bool isIgnored() const { return worktree == u"ignored"; }
    static GitStatusEntry fromJson(const Value& map);
};

struct GitConflictEntry {
    QString path;
    std::optional<QString> ancestor;
    std::optional<QString> ours;
    std::optional<QString> theirs;
    // "deletedByUs", "deletedByThem" or "both".
    [[nodiscard]] QString kind() const;
    static GitConflictEntry fromJson(const Value& map);
};

struct GitStatus {
    std::optional<QString> branch;
    std::optional<QString> upstream;
    std::int64_t ahead = 0;
    std::int64_t behind = 0;
    std::vector<GitStatusEntry> entries;
    std::vector<GitConflictEntry> conflicts;
    QString state = u"clean"_qs;
    [[nodiscard]] std::vector<GitStatusEntry> changes() const;
    [[nodiscard]] bool hasConflicts() const { return !conflicts.empty(); }
    [[nodiscard]] bool hasUpstream() const { return upstream.has_value(); }
    static GitStatus fromJson(const Value& map);
};

struct GitCommit {
    QString oid;
    QStringList parents;
    QString authorName;
    QDateTime time;
    QString summary;
    QString body;
    QStringList refs;
    static GitCommit fromJson(const Value& map);
};

struct GitLog {
    std::vector<GitCommit> commits;
    static GitLog fromJson(const Value& map);
};

struct GitBranch {
    QString name;
    std::optional<QString> oid;
    bool isHead = false;
    std::optional<QString> upstream;
    std::int64_t ahead = 0;
    std::int64_t behind = 0;
    std::optional<QDateTime> time;
    static GitBranch fromJson(const Value& map);
};

struct GitRemoteBranch {
    QString name;
};

struct GitBranches {
    std::vector<GitBranch> local;
    std::vector<GitRemoteBranch> remote;
    static GitBranches fromJson(const Value& map);
};

struct GitRemote {
    QString name;
    std::optional<QString> fetchUrl;
};

struct GitBlob {
    std::int64_t size = 0;
    bool binary = false;
    std::optional<QString> content;
    static GitBlob fromJson(const Value& map);
};

struct GitMergedFile {
    std::optional<QString> content;
    static GitMergedFile fromJson(const Value& map);
};

struct GitMergeOutcome {
    // "upToDate", "fastForward", "unknown", or the engine's word as sent ("conflict", "merged",
    // ...).
    QString result;
    QStringList changedPaths;
    [[nodiscard]] bool isConflict() const { return result == u"conflict"; }
    static GitMergeOutcome fromJson(const Value& map);
};

struct GitPushResult {
    QString ref;
    static GitPushResult fromJson(const Value& map);
};

struct GitCheckoutResult {
    QString name;
    static GitCheckoutResult fromJson(const Value& map);
};

struct GitCommitResult {
    QString oid;
    std::int64_t filesChanged = 0;
    static GitCommitResult fromJson(const Value& map);
};

struct GitRefUpdate {};

struct GitFetchResult {
    std::vector<GitRefUpdate> updated;
    std::optional<QString> defaultRemoteHead;
    static GitFetchResult fromJson(const Value& map);
};

struct GitResetResult {
    static GitResetResult fromJson(const Value& map);
};

struct GitLsRemote {
    static GitLsRemote fromJson(const Value& map);
};

struct GitNameStatus {
    QString status = u"M"_qs;
    QString path;
    std::optional<QString> origPath;
    static GitNameStatus fromJson(const Value& map);
};

// The reply of "remote_list" and "diff_name_status" and "read_tree" and "config_get".
std::vector<GitRemote> decodeRemotes(const Value& reply);
std::vector<GitNameStatus> decodeNameStatus(const Value& reply);
std::vector<std::pair<QString, QString>> decodeReadTree(const Value& reply);
std::vector<std::pair<QString, std::optional<QString>>> decodeConfigValues(const Value& reply,
                                                                           const QStringList& keys);

} // namespace quorl

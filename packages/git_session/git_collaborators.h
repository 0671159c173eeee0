#pragma once

// What the git session works through besides the engine: the commit author kept in the editor's
// preferences, the tokens of HTTPS remotes, the project's manifest, the editor's SSH key and the
// open editor documents. The window's git service implements them; tests use small fakes.
//
// Used on the window's engine thread.

#include "git_session/git_remote_address.h"

#include "git/git_engine_config.h"
#include "project/project_manifest.h"

#include "async/task.h"
#include "base/result.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class GitAuthorStore {
public:
    virtual ~GitAuthorStore();
    // The author when both name and e-mail are set, else none.
    [[nodiscard]] virtual std::optional<GitIdentity> read() const = 0;
    virtual void write(const GitIdentity& identity) = 0;
};

class GitCredentialStore {
public:
    virtual ~GitCredentialStore();
    // None when nothing is stored or the storage cannot be read.
    [[nodiscard]] virtual std::optional<QString> read(const GitHost& host) = 0;
    [[nodiscard]] virtual Result<void> write(const GitHost& host, const QString& secret) = 0;
    [[nodiscard]] virtual Result<void> remove(const GitHost& host) = 0;
};

// The project as the session sees it: its manifest, the save of a changed one, and the author
// that the signed-in account suggests.
class GitProjectAccess {
public:
    virtual ~GitProjectAccess();
    [[nodiscard]] virtual std::optional<ProjectManifest> manifest() const = 0;
    [[nodiscard]] virtual Task<Result<void>> saveManifest(ProjectManifest manifest) = 0;
    [[nodiscard]] virtual std::optional<GitIdentity> suggestedIdentity() const = 0;
};

class GitSshAccess {
public:
    virtual ~GitSshAccess();
    [[nodiscard]] virtual bool hasKey() const = 0;
    [[nodiscard]] virtual std::optional<QString> publicKey() const = 0;
    // The public key text, making the key pair when there is none; the failure is the key maker's
    // message.
    [[nodiscard]] virtual Task<Result<QString>> ensureKey() = 0;
    // Whether an ssh executable was found.
    [[nodiscard]] virtual bool sshFound() const = 0;
};

// The open editor documents: written to disk before a repository operation, reloaded after it.
class WorktreeBuffers {
public:
    virtual ~WorktreeBuffers();
    [[nodiscard]] virtual Task<> flushAll() = 0;
    [[nodiscard]] virtual Task<> reconcileAll() = 0;
};

// Before the code editor attaches its documents: nothing to write or reload.
class NoWorktreeBuffers final : public WorktreeBuffers {
public:
    [[nodiscard]] Task<> flushAll() override;
    [[nodiscard]] Task<> reconcileAll() override;
};

// Tokens in the platform's secret storage, one secret per key "git:https://" host "/" user.
// Without a secret storage the tokens live in this object's memory only, for the life of the
// window, and the first one stored says once in the log that it will not be remembered. A secret
// is never logged.
class SecureGitCredentialStore final : public GitCredentialStore {
public:
    // The platform's storage: read a key (none when absent or unreadable), write a key's value
    // (none removes it).
    struct Storage {
        std::function<std::optional<QString>(const QString& key)> read;
        std::function<Result<void>(const QString& key, const std::optional<QString>& value)> write;
    };

    // No storage: memory only.
    explicit SecureGitCredentialStore(std::optional<Storage> storage);

    [[nodiscard]] static QString keyFor(const GitHost& host);

    [[nodiscard]] std::optional<QString> read(const GitHost& host) override;
    [[nodiscard]] Result<void> write(const GitHost& host, const QString& secret) override;
    [[nodiscard]] Result<void> remove(const GitHost& host) override;

private:
    std::optional<Storage> m_storage;
    QHash<QString, QString> m_memory;
    bool m_toldMemoryOnly = false;
};

} // namespace quorl

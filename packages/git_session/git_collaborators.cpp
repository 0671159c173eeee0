/*
 * Implements the token store and the worktree buffers that finish at once. Reading, writing and
 * removing a token all go through keyFor, so they meet on one key, and whether the constructor was
 * given a storage decides for the object's whole life where tokens are kept.
 */
#include "git_session/git_collaborators.h"

#include "common/app_logger.h"

namespace quorl {

GitAuthorStore::~GitAuthorStore() = default;
GitCredentialStore::~GitCredentialStore() = default;
GitProjectAccess::~GitProjectAccess() = default;
GitSshAccess::~GitSshAccess() = default;
WorktreeBuffers::~WorktreeBuffers() = default;

Task<> NoWorktreeBuffers::flushAll()
{
    co_return;
}

Task<> NoWorktreeBuffers::reconcileAll()
{
    co_return;
}

SecureGitCredentialStore::SecureGitCredentialStore(std::optional<Storage> storage)
    : m_storage(std::move(storage))
{}

QString SecureGitCredentialStore::keyFor(const GitHost& host)
{
    // Only the host is lowercased, so two spellings of a host share a token while the users Ann
    // and ann keep separate ones.
    return u"git:https://" + host.host.toLower() + u'/' + host.username;
}

std::optional<QString> SecureGitCredentialStore::read(const GitHost& host)
{
    const QString key = keyFor(host);
    if (!m_storage) {
        const auto found = m_memory.constFind(key);
        return found == m_memory.cend() ? std::nullopt : std::optional<QString>(*found);
    }
    return m_storage->read ? m_storage->read(key) : std::nullopt;
}

Result<void> SecureGitCredentialStore::write(const GitHost& host, const QString& secret)
{
    const QString trimmed = secret.trimmed();
    // A blank secret counts as success and leaves a token stored earlier in place; remove is the
    // way to drop one.
    if (trimmed.isEmpty())
        return {};
    const QString key = keyFor(host);
    if (!m_storage) {
        if (!m_toldMemoryOnly) {
            m_toldMemoryOnly = true;
            LogFacade(QStringLiteral("GitCredentials"))
                .info(QString(u"[git] no secret storage on this desktop: the token for " + host.toText()
                      + u" is kept until the window closes and will not be remembered"));
        }
        m_memory.insert(key, trimmed);
        return {};
    }
    return m_storage->write(key, trimmed);
}

Result<void> SecureGitCredentialStore::remove(const GitHost& host)
{
    const QString key = keyFor(host);
    if (!m_storage) {
        m_memory.remove(key);
        return {};
    }
    return m_storage->write(key, std::nullopt);
}

} // namespace quorl

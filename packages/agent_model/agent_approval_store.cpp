/*
 * Keeps, for each project, the tools a person has allowed for good, in one JSON file. Lookups go
 * through readStore and toolsOf and take no lock; allowAlways takes the FileLock first, then reads
 * the store, adds the tool and writes the whole store back. Both sides turn the project path into
 * a key with projectKey, so an answer is looked up under the key it was saved with. The object
 * itself holds nothing but the file's path.
 */
#include "agent_model/agent_approval_store.h"

#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorl {

using namespace value_fields;

namespace {

constexpr qint64 kMaxFileBytes = 4 << 20;

Error storeError(const QString& message)
{
    return Error(QStringLiteral("agent.approvals"), message);
}

QString projectKey(const QString& projectPath)
{
    // A path that resolvePath cannot resolve falls back to its absolute, cleaned form, which does
    // not follow links: "/work/x/../app" becomes "/work/app".
    const Result<QString> resolved = resolvePath(projectPath);
    return resolved ? *resolved : QDir::cleanPath(QFileInfo(projectPath).absoluteFilePath());
}

// The stored object; none when the file exists but is not a JSON object.
std::optional<MapRef> readStore(const QString& path)
{
    // A missing file is an empty store, so the first allowAlways can create it. The empty optional
    // is kept for content that allowAlways must not overwrite.
    if (!QFileInfo::exists(path))
        return std::make_shared<ValueMap>();
    const Result<QByteArray> bytes = readFileBytes(path, kMaxFileBytes);
    if (!bytes)
        return std::nullopt;
    const Result<Value> decoded = decodeJsonUtf8(*bytes);
    if (!decoded || !decoded->isMap())
        return std::nullopt;
    return decoded->toMap();
}

QStringList toolsOf(const ValueMap& store, const QString& key)
{
    const ValueMap* projects = mapOf(value_fields::field(store, u"projects"));
    if (!projects)
        return {};
    QStringList tools = nonEmptyTextsOf(projects->value(Value(key)));
    tools.sort();
    return tools;
}

// Holds an exclusive lock on a file while it lives.
class FileLock {
public:
    // flock waits until another holder lets go. O_CLOEXEC closes the descriptor in programs this
    // process starts, which could otherwise keep the lock alive; O_NOFOLLOW refuses a path whose
    // last part is a symbolic link.
    explicit FileLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLock()
    {
        // Closing the descriptor releases the lock. The lock file stays on disk for the next
        // holder.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    [[nodiscard]] bool held() const { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace

AgentApprovalStore::AgentApprovalStore()
    : AgentApprovalStore(QDir::homePath() + QStringLiteral("/.quorl/agent/trusted-tools.json"))
{}

AgentApprovalStore::AgentApprovalStore(QString filePath)
    : m_path(std::move(filePath))
{}

bool AgentApprovalStore::isAlwaysAllowed(const QString& projectPath, const QString& toolName) const
{
    return alwaysAllowed(projectPath).contains(toolName);
}

QStringList AgentApprovalStore::alwaysAllowed(const QString& projectPath) const
{
    const std::optional<MapRef> store = readStore(m_path);
    return store ? toolsOf(**store, projectKey(projectPath)) : QStringList();
}

Result<void> AgentApprovalStore::allowAlways(const QString& projectPath, const QString& toolName)
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return tl::unexpected(storeError(QStringLiteral("cannot create ") + folder));
    // Must be held from before the read until the write has returned; otherwise two writers could
    // start from the same store and the later write would drop the other's tool.
    FileLock lock(m_path + QStringLiteral(".lock"));
    if (!lock.held())
        return tl::unexpected(storeError(QStringLiteral("cannot lock ") + m_path));
    const std::optional<MapRef> store = readStore(m_path);
    if (!store)
        return tl::unexpected(
            storeError(m_path + QStringLiteral(" is not a JSON object; it is left as it is")));
    const QString key = projectKey(projectPath);
    QStringList tools = toolsOf(**store, key);
    // An answer that is already stored is a success and leaves the file untouched.
    if (tools.contains(toolName))
        return {};
    tools << toolName;
    tools.sort();

    // Starts from a copy of the whole store, so other top-level keys and other projects' tools are
    // written back along with the change.
    auto updated = std::make_shared<ValueMap>(**store);
    const ValueMap* old = mapOf(field(*updated, u"projects"));
    auto projects = old ? std::make_shared<ValueMap>(*old) : std::make_shared<ValueMap>();
    ValueList entries;
    for (const QString& tool : tools)
        entries.push_back(Value(tool));
    projects->insert(Value(key), Value::list(std::move(entries)));
    updated->insert(Value(u"projects"_qs), Value(projects));
    const Result<QByteArray> bytes = encodeJsonUtf8(Value(updated), JsonStyle::Pretty);
    if (!bytes)
        return tl::unexpected(bytes.error());
    if (!QFileInfo::exists(m_path)) {
        const int fd = ::open(QFile::encodeName(m_path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0)
            ::close(fd);
    }
    return writeFileAtomically(m_path, *bytes);
}

} // namespace quorl

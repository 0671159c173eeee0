#include "editor_core/registry_file.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>

namespace quorl {

namespace {

// A window that crashed while holding the lock leaves its lock file behind; after this long the
// lock counts as abandoned.
constexpr int kStaleLockMs = 10'000;
// How long a change waits for another window's change to finish. Writing without the lock could
// interleave with that window's read and write and lose its entries, so after the wait the
// change fails instead.
constexpr int kLockWaitMs = 2'000;

} // namespace

RegistryFile::RegistryFile(QString path, QString listKey)
    : m_path(std::move(path))
    , m_listKey(std::move(listKey))
{}

RegistryFile::Contents RegistryFile::read() const
{
    if (!QFileInfo::exists(m_path))
        return {State::Missing, {}};
    const Result<QByteArray> bytes = readFileBytes(m_path);
    if (!bytes)
        return {State::Unusable, {}};
    const Result<Value> decoded = decodeJsonUtf8(*bytes);
    if (!decoded || !decoded->isMap())
        return {State::Unusable, {}};
    const Value list = decoded->toMap()->value(m_listKey);
    if (!list.isList())
        return {State::Unusable, {}};
    return {State::Read, *list.toList()};
}

Result<void>
RegistryFile::update(const std::function<std::optional<ValueList>(const Contents&)>& change) const
{
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("fs.write"),
                    QStringLiteral("cannot create the folder ") + folder);
    QLockFile lock(m_path + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(0)) {
        // A lock file that names no holder (a window killed while making it leaves it empty) is
        // stale at once. Removing it is refused while its maker still holds its file lock.
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock.error() == QLockFile::LockFailedError &&
            !lock.getLockInfo(&pid, &host, &application))
            lock.removeStaleLockFile();
    }
    if (!lock.isLocked() && !lock.tryLock(kLockWaitMs))
        return fail(QStringLiteral("registry.locked"),
                    m_path + QStringLiteral(" stayed locked by another window for ") +
                        QString::number(kLockWaitMs / 1000) +
                        QStringLiteral(" s; the change was not saved"));
    if (std::optional<ValueList> items = change(read()))
        return write(*items);
    return {};
}

Result<void> RegistryFile::write(const ValueList& items) const
{
    auto object = std::make_shared<ValueMap>();
    object->insert(QStringLiteral("version"), 1);
    object->insert(m_listKey, Value::list(items));
    TRY_ASSIGN(text, encodeJsonUtf8(Value(object)));
    return writeFileAtomically(m_path, text);
}

} // namespace quorl

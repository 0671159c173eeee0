/*
 * Keeps the list of running editors in a JSON file shared between processes. The public changes
 * are small edits passed as functions to `change`, which locks, reads, edits and writes the file
 * as one step. Reading goes through `activeRows`, which leaves out the rows of ended processes, so
 * each successful change also clears those from the file. An editor registers first and then uses
 * the id it got for its updates and for removing its row.
 */
#include "editor/instance_registry_bridge.h"

#include "base/json.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace quorl {

namespace {

// As the other per-user registries: a lock left by a crashed editor counts as abandoned after
// this long, and a change waits this long for another editor's.
constexpr int kStaleLockMs = 10'000;
constexpr int kLockWaitMs = 2'000;

bool processRuns(qint64 pid)
{
    // To `kill`, 0 and negative ids mean process groups, so they must not reach it as if they
    // named one process.
    if (pid <= 0)
        return false;
    // Signal 0 delivers nothing and only checks the target. A refusal for permission still proves
    // that the process exists.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString startedNow()
{
    // Local time with milliseconds, no zone.
    return QDateTime::currentDateTime().toString(u"yyyy-MM-ddTHH:mm:ss.zzz"_qs);
}

// The row must be a map. `activeRows` checks this before its first use, and `change` hands on only
// rows that came from there.
Value rowField(const Value& row, const char16_t* key)
{
    return row.toMap()->value(Value(key));
}

} // namespace

InstanceRegistryBridge::InstanceRegistryBridge()
    : InstanceRegistryBridge(Options{})
{}

InstanceRegistryBridge::InstanceRegistryBridge(Options options)
    : m_options(std::move(options))
{
    // Filling the gaps here lets the other methods use the path, the process id and the check
    // without testing for unset values.
    if (m_options.path.isEmpty())
        m_options.path = defaultPath();
    if (m_options.pid == 0)
        m_options.pid = static_cast<qint64>(::getpid());
    if (!m_options.isRunning)
        m_options.isRunning = processRuns;
}

QString InstanceRegistryBridge::defaultPath()
{
    return QDir::homePath() + u"/.quorl_mcp/instances.json";
}

// Takes no lock itself; `change` calls it while holding one. A missing, unreadable or undecodable
// file gives an empty list, not an error.
ValueList InstanceRegistryBridge::activeRows() const
{
    if (!QFileInfo::exists(m_options.path))
        return {};
    const Result<QByteArray> bytes = readFileBytes(m_options.path, 16 * 1024 * 1024);
    if (!bytes)
        return {};
    const Result<Value> decoded = decodeJsonUtf8(*bytes);
    if (!decoded || !decoded->isList())
        return {};
    ValueList active;
    for (const Value& row : *decoded->toList()) {
        // One malformed row makes the whole result empty, including the rows already gathered.
        if (!row.isMap())
            return {};
        const Value pid = rowField(row, u"pid");
        if (!pid.isInt())
            return {};
        if (m_options.isRunning(pid.toInt()))
            active.push_back(row);
    }
    return active;
}

Result<void> InstanceRegistryBridge::change(const std::function<void(ValueList& rows)>& apply)
{
    // The folder has to exist before the lock is tried, since the lock file lies in it.
    const QString folder = QFileInfo(m_options.path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(u"fs.write"_qs, u"cannot create the folder " + folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The lock is released when this object leaves scope, so the early returns below release it
    // too.
    QLockFile lock(m_options.path + u".lock");
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(kLockWaitMs))
        return fail(u"registry.locked"_qs, m_options.path + u" stayed locked by another editor");
    // Read only once the lock is held. Rows read earlier could miss another editor's change, and
    // writing them back would undo it.
    ValueList rows = activeRows();
    apply(rows);
    // Encoding comes before the write, so a failure here leaves the old file as it was.
    TRY_ASSIGN(text, encodeJsonUtf8(Value::list(std::move(rows)), JsonStyle::Pretty));
    TRY(writeFileAtomically(m_options.path, text));
    QFile::setPermissions(m_options.path, QFile::ReadOwner | QFile::WriteOwner);
    return {};
}

Result<QString> InstanceRegistryBridge::registerInstance(const QString& workspace)
{
    const QString id = QString::number(m_options.pid);
    // Erasing before adding keeps one row per id, and the fresh row goes to the end. Process 4242
    // gets the id "4242" as text and the `pid` 4242 as a number; `mcpPort` is absent until
    // `updateMcpPort` sets it.
    TRY(change([&](ValueList& rows) {
        std::erase_if(rows, [&](const Value& row) { return rowField(row, u"id") == Value(id); });
        Value row = Value::map();
        ValueMap& fields = *row.toMap();
        fields.insert(Value(u"id"), Value(id));
        fields.insert(Value(u"pid"), Value(static_cast<std::int64_t>(m_options.pid)));
        fields.insert(Value(u"workspace"), Value(workspace));
        fields.insert(Value(u"startedAt"), Value(startedNow()));
        fields.insert(Value(u"version"), Value(u"1.0.0"));
        rows.push_back(row);
    }));
    return id;
}

// Needs a row made by `registerInstance`: an unknown id adds none and still reports success if the
// file could be written.
Result<void> InstanceRegistryBridge::updateMcpPort(const QString& id, quint16 port)
{
    return change([&](ValueList& rows) {
        for (Value& row : rows) {
            if (rowField(row, u"id") == Value(id)) {
                row.toMap()->insert(Value(u"mcpPort"), Value(int(port)));
                // Leaves only the edit function; `change` then goes on to write the file.
                return;
            }
        }
    });
}

// Works as `updateMcpPort` does: the first row with the id is edited in place, and the others keep
// their content and order.
Result<void> InstanceRegistryBridge::updateWorkspace(const QString& id, const QString& workspace)
{
    return change([&](ValueList& rows) {
        for (Value& row : rows) {
            if (rowField(row, u"id") == Value(id)) {
                row.toMap()->insert(Value(u"workspace"), Value(workspace));
                return;
            }
        }
    });
}

// An id with no row erases nothing and is no failure, so a repeated call does no harm.
Result<void> InstanceRegistryBridge::unregisterInstance(const QString& id)
{
    return change([&](ValueList& rows) {
        std::erase_if(rows, [&](const Value& row) { return rowField(row, u"id") == Value(id); });
    });
}

} // namespace quorl

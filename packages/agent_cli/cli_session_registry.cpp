/*
 * Turns a project's session list into JSON and back, and reads and writes it on the file worker. A
 * registry is handled as a value: upsert, removeById and withActive leave the original alone and
 * return a changed copy, so calls can be chained and the result handed to saveNow, which replaces
 * the whole file. Reading is forgiving: a file that cannot be read or has the wrong shape gives an
 * empty registry, while a malformed session id costs only its own entry and adds a warning.
 */
#include "agent_cli/cli_session_registry.h"

#include "async/file_tasks.h"
#include "async/worker.h"
#include "base/json.h"
#include "base/value_fields.h"
#include "base/value_map.h"
#include "fs/files.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace quorl {

using namespace value_fields;

namespace {

// A registry is a few hundred bytes a session; anything far larger is not one.
constexpr qint64 kMaxRegistryBytes = qint64(16) << 20;

// Stays relative to the project: registryPath joins the two for reading, while saveNow hands the
// project folder and this path over separately.
const QString registryRelativePath = QStringLiteral(".quorl/claude-session/sessions.json");

std::vector<SessionMeta> sortedNewestFirst(const std::vector<SessionMeta>& all, bool archived)
{
    std::vector<SessionMeta> picked;
    for (const SessionMeta& meta : all) {
        if (meta.archived == archived)
            picked.push_back(meta);
    }
    // Stable, so sessions with equal times keep their order in the registry: times 10, 30, 10 give
    // 30, then the first 10, then the second.
    std::stable_sort(picked.begin(), picked.end(), [](const SessionMeta& a, const SessionMeta& b) {
        return a.updatedAt > b.updatedAt;
    });
    return picked;
}

} // namespace

// Accepts version 4 UUIDs only, in either letter case: the third group starts with 4 and the
// fourth with 8, 9, a or b. "123e4567-e89b-42d3-a456-426614174000" passes; with "12d3" as the
// third group it does not.
bool isSessionIdText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(text).hasMatch();
}

std::vector<SessionMeta> SessionRegistry::active() const
{
    return sortedNewestFirst(sessions, false);
}

std::vector<SessionMeta> SessionRegistry::archived() const
{
    return sortedNewestFirst(sessions, true);
}

// The pointer leads into `sessions` and is valid only until that list changes or the registry
// goes. Letter case counts, although isSessionIdText ignores it.
const SessionMeta* SessionRegistry::byId(const QString& id) const
{
    for (const SessionMeta& meta : sessions) {
        if (meta.id == id)
            return &meta;
    }
    return nullptr;
}

// A known session is replaced where it stands and a new one goes to the end; the active id is not
// touched.
SessionRegistry SessionRegistry::upsert(const SessionMeta& meta) const
{
    SessionRegistry next = *this;
    for (SessionMeta& existing : next.sessions) {
        if (existing.id == meta.id) {
            existing = meta;
            return next;
        }
    }
    next.sessions.push_back(meta);
    return next;
}

SessionRegistry SessionRegistry::removeById(const QString& id) const
{
    SessionRegistry next = *this;
    // Removes every entry with the id, where byId and upsert stop at the first; fromJson does not
    // filter out duplicates.
    std::erase_if(next.sessions, [&](const SessionMeta& meta) { return meta.id == id; });
    if (next.activeSessionId == id)
        next.activeSessionId.reset();
    return next;
}

// The id is not checked against the sessions, so add the session with upsert as well; nullopt
// leaves none active.
SessionRegistry SessionRegistry::withActive(std::optional<QString> id) const
{
    SessionRegistry next = *this;
    next.activeSessionId = std::move(id);
    return next;
}

Value SessionRegistry::toJson() const
{
    Value root = Value::map();
    // Refers into `root`, so the inserts below fill the value that is returned.
    ValueMap& map = *root.toMap();
    map.insert(QStringLiteral("version"), Value(version));
    if (activeSessionId)
        map.insert(QStringLiteral("activeSessionId"), Value(*activeSessionId));
    ValueList list;
    list.reserve(sessions.size());
    for (const SessionMeta& meta : sessions)
        list.push_back(meta.toJson());
    map.insert(QStringLiteral("sessions"), Value::list(std::move(list)));
    return root;
}

SessionRegistry::Read SessionRegistry::fromJson(const Value& json)
{
    Read read;
    const ValueMap* map = mapOf(json);
    if (!map)
        return read;
    const Value version = field(*map, u"version");
    const Value active = field(*map, u"activeSessionId");
    const Value sessions = field(*map, u"sessions");
    // Null fields pass, but one of the wrong type rejects the whole file, with an empty registry
    // and no warning.
    if ((!version.isNull() && !version.isNumber()) || (!active.isNull() && !active.isString()) ||
        (!sessions.isNull() && !sessions.isList()))
        return read;
    SessionRegistry registry;
    registry.version = int(saturatedInt(version).value_or(1));
    if (const ValueList* list = listOf(sessions)) {
        for (const Value& entry : *list) {
            if (!entry.isMap())
                continue;
            Result<SessionMeta> meta = SessionMeta::fromJson(entry);
            // Returns a new Read rather than `read`, which drops the warnings gathered so far. A
            // good entry followed by a malformed id gives one session and one warning; an
            // unreadable entry after them gives an empty registry and no warnings.
            if (!meta)
                return Read{};
            if (!isSessionIdText(meta->id)) {
                read.warnings << QStringLiteral(
                                     "Skipped a session whose id is not a session id: ") +
                                     meta->id.left(80);
                continue;
            }
            registry.sessions.push_back(std::move(*meta));
        }
    }
    // Only the form of the id is checked; it may name a session that is not in the list.
    if (active.isString()) {
        if (isSessionIdText(active.toString()))
            registry.activeSessionId = active.toString();
        else
            read.warnings << QStringLiteral("Ignored an active session id that is not one: ") +
                                 active.toString().left(80);
    }
    read.registry = std::move(registry);
    return read;
}

QString SessionRegistryStore::registryPath(const QString& workspace)
{
    return workspace + u'/' + registryRelativePath;
}

// A failed read and broken JSON both give an empty registry without a warning, so the caller
// cannot tell them from a project that has no sessions yet.
Task<SessionRegistry::Read> SessionRegistryStore::load(QString workspace)
{
    auto reading = runOnWorker(fileWorker(), [path = registryPath(workspace)] {
        SessionRegistry::Read read;
        Result<QByteArray> bytes = readFileBytes(path, kMaxRegistryBytes);
        if (!bytes)
            return read;
        Result<Value> json = decodeJsonUtf8(*bytes);
        if (!json)
            return read;
        return SessionRegistry::fromJson(*json);
    });
    co_return co_await std::move(reading);
}

Task<Result<void>> SessionRegistryStore::saveNow(QString workspace, SessionRegistry registry)
{
    // Encoded before the worker starts, so a failure here leaves the file on disk as it was.
    Result<QByteArray> bytes = encodeJsonUtf8(registry.toJson(), JsonStyle::Pretty);
    if (!bytes)
        co_return tl::unexpected(bytes.error());
    auto writing = runOnWorker(fileWorker(), [workspace, bytes = *bytes]() -> Result<void> {
        // Makes ".quorl/claude-session" first, as a new project has no such folder for the file to
        // go into.
        if (Result<void> made =
                createFolderInside(workspace, QFileInfo(registryRelativePath).path());
            !made)
            return made;
        return writeFileAtomicallyInside(workspace, registryRelativePath, bytes);
    });
    co_return co_await std::move(writing);
}

// False for a folder; a link counts when it leads to a regular file.
Task<bool> SessionRegistryStore::fileExists(QString path)
{
    auto checking =
        runOnWorker(fileWorker(), [path = std::move(path)] { return QFileInfo(path).isFile(); });
    co_return co_await std::move(checking);
}

} // namespace quorl

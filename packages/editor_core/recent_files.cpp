/*
 * Keeps a project's list of paths, absolute in memory and relative to the root in the JSON store.
 * A load clears the list, checks the store path, reads and decodes the file, then publishes the
 * entries that resolve inside the root. Recording and forgetting edit a copy of the published
 * list, publish it, and start a save only once a load has accepted the store path. After each
 * suspension the load checks its guard and its generation number, so an overtaken load stops
 * before it changes anything.
 */
#include "editor_core/recent_files.h"

#include "assets/paths.h"
#include "base/json.h"
#include "base/value_map.h"
#include "editor_core/editor_file_system.h"

#include <QDir>

namespace quorl {

namespace {

const QString kFilesKey = QStringLiteral("files");

// The project-relative form of a path inside the project; nothing for the root itself and for a
// path outside it (relativeTo leaves those unchanged).
std::optional<QString> relativeInside(const QString& absolute, const QString& root)
{
    // With no project open every path counts as outside, so record ignores it.
    if (root.isEmpty())
        return std::nullopt;
    const QString relative = paths::relativeTo(absolute, root);
    if (relative.isEmpty() || relative == absolute)
        return std::nullopt;
    return relative;
}

} // namespace

RecentFiles::RecentFiles(EditorFileSystem& fileSystem)
    : m_fileSystem(fileSystem)
{}

RecentFiles::~RecentFiles() = default;

Task<> RecentFiles::load(QString root, bool onDisk)
{
    // Taking a new number makes every earlier load fail its check when it resumes. Persistence
    // stays off until the store path is resolved, so changes made before then stay in memory.
    const std::uint64_t generation = ++m_generation;
    m_root = root;
    m_canPersist = false;
    publish({});
    if (root.isEmpty() || !onDisk)
        co_return;
    const auto current = [this, generation] { return generation == m_generation; };

    auto resolving = m_lifetime.guard(m_fileSystem.resolveInside(root, storePath(root)));
    const std::optional<Result<QString>> store = co_await std::move(resolving);
    // The guard's empty result is tested first, because current() reads a member of this object.
    if (!store || !current())
        co_return;
    if (!*store) {
        log().warning(QString(u"recent_files.json is not used: "_qs + store->error().message));
        co_return;
    }
    // Set before the file is read, so a missing, oversized or malformed store can still be
    // replaced by the next change.
    m_canPersist = true;
    auto checking = m_lifetime.guard(m_fileSystem.exists(**store));
    const std::optional<bool> present = co_await std::move(checking);
    if (!present || !current() || !*present)
        co_return;
    auto reading = m_lifetime.guard(m_fileSystem.readFileUpTo(**store, kMaxStoreBytes));
    const std::optional<Result<QString>> text = co_await std::move(reading);
    if (!text || !current())
        co_return;
    // A failed read skips the decoding and carries its error along, so read and decode failures
    // share one warning.
    const Result<Value> json = text->and_then([](const QString& t) { return decodeJson(t); });
    if (!json || !json->isMap()) {
        log().warning(QString(u"recent_files.json is not read, starting fresh: "_qs +
                              (json ? u"it holds no object"_qs : json.error().message)));
        co_return;
    }
    // A link inside the project may lead out of it: such an entry is dropped as well.
    QStringList kept;
    for (const QString& path : fromJson(*json, root)) {
        auto checkingPath = m_lifetime.guard(m_fileSystem.resolveInside(root, path));
        const std::optional<Result<QString>> inside = co_await std::move(checkingPath);
        if (!inside || !current())
            co_return;
        if (*inside)
            kept << path;
    }
    publish(std::move(kept));
}

void RecentFiles::record(const QString& path)
{
    if (!relativeInside(path, m_root))
        return;
    QStringList files = m_files.value();
    if (!files.isEmpty() && files.first() == path)
        return;
    // Moves a known path to the front instead of listing it twice. With ten files, a new path
    // makes eleven and the oldest drops off; a known one leaves ten.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kMaxFiles)
        files.removeLast();
    // Publishes a copy, since the save takes the list by move. The save's task is discarded
    // because it logs its own write failure.
    publish(files);
    if (m_canPersist)
        (void)save(m_root, std::move(files));
}

void RecentFiles::forget(const QString& path)
{
    QStringList files = m_files.value();
    // An unknown path causes neither a notification nor a write.
    if (files.removeAll(path) == 0)
        return;
    publish(files);
    if (m_canPersist)
        (void)save(m_root, std::move(files));
}

// Works on its own copies of root and list, so a write that outlasts a project switch still goes
// to the project it was made for. A failure then leaves the new project's persistence alone.
Task<> RecentFiles::save(QString root, QStringList files)
{
    const Result<QString> text = encodeJson(toJson(files, root), JsonStyle::Pretty);
    if (!text)
        co_return;
    auto writing = m_lifetime.guard(m_fileSystem.writeFile(root, storePath(root), *text));
    const std::optional<Result<void>> written = co_await std::move(writing);
    if (!written || *written)
        co_return;
    log().warning(QString(u"recent_files.json is not written: "_qs + written->error().message));
    // Until the next project, the list lives in memory only.
    if (root == m_root)
        m_canPersist = false;
}

void RecentFiles::publish(QStringList files)
{
    if (m_files.value() != files)
        m_files.setValue(std::move(files));
}

QStringList RecentFiles::fromJson(const Value& json, const QString& root)
{
    QStringList files;
    if (!json.isMap())
        return files;
    const Value& items = json.toMap()->value(Value(kFilesKey));
    if (!items.isList())
        return files;
    for (const Value& item : *items.toList()) {
        // The cap counts kept entries, so a skipped item uses up no place.
        if (files.size() == kMaxFiles)
            break;
        if (!item.isString() || item.toString().size() > kMaxPathLength)
            continue;
        const QString absolute = paths::absoluteFrom(item.toString(), root);
        // Duplicates are compared in absolute form, and the first, newest one stays.
        if (relativeInside(absolute, root) && !files.contains(absolute))
            files << absolute;
    }
    return files;
}

Value RecentFiles::toJson(const QStringList& files, const QString& root)
{
    ValueList items;
    for (const QString& file : files)
        if (const std::optional<QString> relative = relativeInside(file, root))
            items.emplace_back(*relative);
    auto map = std::make_shared<ValueMap>();
    map->insert(kFilesKey, Value::list(std::move(items)));
    return Value(map);
}

QString RecentFiles::storePath(const QString& root)
{
    return QDir(root).filePath(QStringLiteral(".quorl/recent_files.json"));
}

} // namespace quorl

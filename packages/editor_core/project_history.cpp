/*
 * Keeps a list of opened project folders in memory and in a registry file, newest first. load()
 * replaces the memory list with the file's; open() and forget() each describe their change as an
 * edit function and hand it to change(). That one applies the edit to the entries the file holds
 * at that moment, stores the result in m_entries and writes it back, all inside the registry
 * file's update callback. Listeners are told after each change, saved or not, but not after
 * load().
 */
#include "editor_core/project_history.h"

#include "base/value_fields.h"
#include "common/app_logger.h"
#include "base/value_map.h"
#include "editor_core/registry_entries.h"
#include "editor_core/user_folders.h"
#include "engine/clock.h"
#include "engine/engine_context.h"

#include <QDir>

namespace quorl {

namespace {

// Gives none for an item that is not a map, has no path text or an empty one, or has an invalid
// time, so one bad item costs only itself.
std::optional<ProjectHistoryEntry> readProjectEntry(const Value& item)
{
    if (!item.isMap())
        return std::nullopt;
    const ValueMap& map = *item.toMap();
    const std::optional<QString> path = value_fields::textOf(value_fields::field(map, u"path"));
    if (!path || path->isEmpty())
        return std::nullopt;
    const registry_entries::TimeField openedAt =
        registry_entries::readTime(value_fields::field(map, u"openedAt"));
    if (!openedAt.valid)
        return std::nullopt;
    // A valid time field that carries no value becomes 0, which sorts the project behind those
    // with a later time instead of dropping it.
    return ProjectHistoryEntry{*path, openedAt.millis.value_or(0)};
}

std::vector<ProjectHistoryEntry> readProjectEntries(const ValueList& items)
{
    std::vector<ProjectHistoryEntry> entries;
    for (const Value& item : items) {
        if (std::optional<ProjectHistoryEntry> entry = readProjectEntry(item))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

ValueList writeProjectEntries(const std::vector<ProjectHistoryEntry>& entries)
{
    ValueList items;
    items.reserve(entries.size());
    for (const ProjectHistoryEntry& entry : entries) {
        auto map = std::make_shared<ValueMap>();
        map->insert(QStringLiteral("path"), entry.path);
        map->insert(QStringLiteral("openedAt"), entry.openedAt);
        items.emplace_back(map);
    }
    return items;
}

void sortProjects(std::vector<ProjectHistoryEntry>& entries)
{
    registry_entries::sortNewestFirst(entries,
                                      [](const ProjectHistoryEntry& e) { return e.openedAt; });
}

QString defaultHistoryPath()
{
    return QDir(userQuorlFolder()).filePath(QStringLiteral("projects.json"));
}

} // namespace

ProjectHistory::ProjectHistory()
    : ProjectHistory(Options{})
{}

ProjectHistory::ProjectHistory(Options options)
    : m_file(options.filePath.isEmpty() ? defaultHistoryPath() : std::move(options.filePath),
             QStringLiteral("projects"))
{}

const std::vector<ProjectHistoryEntry>& ProjectHistory::load()
{
    const RegistryFile::Contents contents = m_file.read();
    // Any state other than Read empties the list here, whereas baseFor() falls back on memory for
    // an unusable file.
    m_entries = contents.state == RegistryFile::State::Read ? readProjectEntries(contents.items)
                                                            : std::vector<ProjectHistoryEntry>{};
    sortProjects(m_entries);
    return m_entries;
}

QStringList ProjectHistory::paths() const
{
    QStringList paths;
    for (const ProjectHistoryEntry& entry : m_entries)
        paths << entry.path;
    return paths;
}

void ProjectHistory::open(const QString& path)
{
    if (path.isEmpty())
        return;
    // Taken once, outside the edit, so the edit records the same time whether it is applied to the
    // file's entries or to memory.
    const std::int64_t now = EngineContext::require().clock().wallClockMillis();
    change([&](std::vector<ProjectHistoryEntry>& entries) {
        // Removing before inserting keeps the path single. With B at 200 and A at 100, opening A
        // at 300 leaves A at 300 and B at 200. Paths are compared as written, so "/a" and "/a/"
        // are two projects.
        std::erase_if(entries, [&](const ProjectHistoryEntry& e) { return e.path == path; });
        entries.insert(entries.begin(), ProjectHistoryEntry{path, now});
        sortProjects(entries);
    });
}

void ProjectHistory::forget(const QString& path)
{
    change([&](std::vector<ProjectHistoryEntry>& entries) {
        std::erase_if(entries, [&](const ProjectHistoryEntry& e) { return e.path == path; });
    });
}

std::vector<ProjectHistoryEntry>
ProjectHistory::baseFor(const RegistryFile::Contents& contents) const
{
    switch (contents.state) {
    case RegistryFile::State::Read: {
        // Ordered as load() orders it, also when someone edited the file by hand.
        std::vector<ProjectHistoryEntry> entries = readProjectEntries(contents.items);
        sortProjects(entries);
        return entries;
    }
    // A missing file counts as an empty history even when this window remembers entries, so those
    // are not written back by the next change.
    case RegistryFile::State::Missing:
        return {};
    case RegistryFile::State::Unusable:
        // A damaged file is overwritten; what this window knows is the best there is.
        return m_entries;
    }
    return {};
}

// The edit must work on whatever list it is given, as that is normally the file's content and not
// m_entries. On a lock failure it is applied to m_entries directly; for other errors nothing is
// repeated, because once the callback has run m_entries already holds the result.
void ProjectHistory::change(const std::function<void(std::vector<ProjectHistoryEntry>&)>& edit)
{
    const Result<void> saved =
        m_file.update([&](const RegistryFile::Contents& contents) -> std::optional<ValueList> {
            std::vector<ProjectHistoryEntry> entries = baseFor(contents);
            edit(entries);
            m_entries = std::move(entries);
            return writeProjectEntries(m_entries);
        });
    if (!saved) {
        // This window still shows the change; the file keeps what the other window wrote.
        if (saved.error().kind == u"registry.locked")
            edit(m_entries);
        LogFacade(QStringLiteral("ProjectHistory"))
            .warning(
                QString(QStringLiteral("Project history not saved: ") + saved.error().message));
    }
    notifyListeners();
}

} // namespace quorl

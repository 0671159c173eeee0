/*
 * Loads project files as text or bytes, and lists a folder's data files by key. Both loads first
 * resolve the path against the current project root, then read the resolved file. Failures become
 * an empty answer, so a caller cannot tell a refused path from an unreadable file.
 */
#include "editor/editor_data_loader.h"

#include "shell/runtime_ambient.h"

#include "editor_core/editor_file_system.h"

namespace quorl {

Task<std::optional<QString>> EditorDataLoader::resolve(QString path)
{
    const std::optional<QString> root = m_projectRoot ? m_projectRoot() : std::nullopt;
    if (!root || root->isEmpty() || path.isEmpty())
        co_return std::nullopt;
    auto resolving = m_files->resolveInside(*root, std::move(path));
    const Result<QString> resolved = co_await std::move(resolving);
    if (!resolved)
        co_return std::nullopt;
    co_return *resolved;
}

Task<std::optional<QString>> EditorDataLoader::loadString(QString path)
{
    // The copy keeps the file system alive across the awaits. After the first one no member is
    // read, so the rest of the load does not depend on the loader still existing.
    const std::shared_ptr<EditorFileSystem> files = m_files;
    auto resolving = resolve(std::move(path));
    const std::optional<QString> file = co_await std::move(resolving);
    if (!file)
        co_return std::nullopt;
    auto reading = files->readFile(*file);
    Result<QString> text = co_await std::move(reading);
    if (!text)
        co_return std::nullopt;
    co_return std::move(*text);
}

Task<std::optional<QByteArray>> EditorDataLoader::loadBytes(QString path)
{
    const std::shared_ptr<EditorFileSystem> files = m_files;
    auto resolving = resolve(std::move(path));
    const std::optional<QString> file = co_await std::move(resolving);
    if (!file)
        co_return std::nullopt;
    auto reading = files->readBytes(*file);
    Result<QByteArray> bytes = co_await std::move(reading);
    if (!bytes)
        co_return std::nullopt;
    co_return std::move(*bytes);
}

Task<NamedEntries<QString>> scanDataFolder(std::shared_ptr<EditorFileSystem> files,
                                           std::optional<QString> root, QString folder)
{
    NamedEntries<QString> found;
    if (!root || root->isEmpty())
        co_return found;
    auto listing = files->listDirectory(*root + u'/' + folder, {});
    const Result<std::vector<FileEntry>> entries = co_await std::move(listing);
    if (!entries)
        co_return found;
    std::vector<FileEntry> ordered;
    for (const FileEntry& entry : *entries) {
        if (!entry.isDir)
            ordered.push_back(entry);
    }
    // Sorting by name makes the result independent of the listing's order, which matters because a
    // later file replaces an earlier one with the same key.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.name < b.name; });
    for (const FileEntry& entry : ordered) {
        const std::optional<QString> key =
            contentFileKey(entry.name, {QStringLiteral("arb"), QStringLiteral("json")});
        if (!key)
            continue;
        const QString path = folder + u'/' + entry.name;
        // If "en.arb" and "en.json" get the same key, the ".json" path wins because it sorts
        // later, but the entry keeps its first position.
        auto same = std::find_if(found.begin(), found.end(),
                                 [&](const auto& known) { return known.first == *key; });
        if (same != found.end())
            same->second = path;
        else
            found.emplace_back(*key, path);
    }
    co_return found;
}

} // namespace quorl

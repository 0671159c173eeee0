/*
 * Implements the editor's file system on two tables, file bytes by path and a set of folder paths.
 * Paths are brought to normal form before they are looked up, and adding an entry also records the
 * folders above it. Changes requested with a root pass through inside() first, then the check for
 * refused folders, and only then touch the tables. The setup functions skip both checks and are
 * not counted as writes. Listings are built on demand by searching the flat tables for direct
 * children.
 */
#include "editor_core/in_memory_editor_file_system.h"

#include "fs/files.h"
#include "fs/path_guard.h"

#include <QDir>

#include <functional>

namespace quorl {

namespace {

// Without a slash lastIndexOf gives -1, so the slice starts at 0 and the whole path is the name.
QString nameOf(const QString& path)
{
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

Error refusedWrite(const QString& path)
{
    return Error(QStringLiteral("fs.write"),
                 QStringLiteral("cannot write ") + path + QStringLiteral(": permission denied"));
}

} // namespace

Task<Result<QString>> InMemoryEditorFileSystem::resolveInside(QString root, QString path)
{
    co_return inside(root, path);
}

Task<Result<void>> InMemoryEditorFileSystem::createDirectory(QString root, QString path)
{
    const Result<QString> resolved = inside(root, path);
    if (!resolved)
        co_return tl::unexpected<Error>(resolved.error());
    const QString folder = *resolved;
    // A file already at this path is an error, since a path added to both tables would be file and
    // folder at once.
    if (m_files.contains(folder))
        co_return fail(QStringLiteral("fs.write"),
                       QStringLiteral("cannot create the folder ") + folder);
    // An existing folder succeeds before the refusal check, so asking for it again works even
    // below a refused folder.
    if (isFolder(folder))
        co_return Result<void>{};
    if (writeRefused(folder))
        co_return tl::unexpected<Error>(refusedWrite(folder));
    // Missing parents are created along with the folder.
    putFolder(folder);
    co_return Result<void>{};
}

Task<bool> InMemoryEditorFileSystem::exists(QString path)
{
    const QString normal = normalise(path);
    co_return m_files.contains(normal) || isFolder(normal);
}

Task<Result<std::vector<FileEntry>>> InMemoryEditorFileSystem::listDirectory(QString path,
                                                                             FileEntryFilter filter)
{
    const QString folder = normalise(path);
    if (!isFolder(folder))
        co_return fail(QStringLiteral("fs.read"), QStringLiteral("cannot list ") + folder +
                                                      QStringLiteral(": no such folder"));
    co_return list(folder, filter);
}

Task<Result<QString>> InMemoryEditorFileSystem::readFile(QString path)
{
    const QString normal = normalise(path);
    if (const auto wait = m_readDelays.constFind(normal); wait != m_readDelays.cend()) {
        auto waiting = delay(*wait);
        co_await std::move(waiting);
    }
    // The lookup comes after the wait, so the read sees the table as it is then. An iterator taken
    // before the wait could be invalid by now, as other coroutines may have changed the table.
    const auto found = m_files.constFind(normal);
    if (found == m_files.cend())
        co_return fail(QStringLiteral("fs.read"),
                       QStringLiteral("cannot read ") + normal + QStringLiteral(": no such file"));
    std::optional<QString> text = decodeUtf8Strict(*found);
    if (!text)
        co_return fail(QStringLiteral("fs.encoding"),
                       normal + QStringLiteral(" is not valid UTF-8 text"));
    co_return std::move(*text);
}

Task<Result<QString>> InMemoryEditorFileSystem::readFileUpTo(QString path, qint64 maxBytes)
{
    // The size is checked before any delay, so an oversized file fails at once. A file of exactly
    // maxBytes passes; a missing one falls through and gets its error from readFile.
    const auto found = m_files.constFind(normalise(path));
    if (found != m_files.cend() && found->size() > maxBytes)
        co_return fail(QStringLiteral("fs.too_large"),
                       QStringLiteral("cannot read ") + normalise(path) +
                           QStringLiteral(": it is ") + QString::number(found->size()) +
                           QStringLiteral(" bytes, more than the limit of ") +
                           QString::number(maxBytes) + QStringLiteral(" bytes"));
    // Going through readFile brings its delay, missing-file error and strict decoding along. If
    // the file vanishes during the wait, the lookup below yields an empty array and no mark is
    // added.
    auto reading = readFile(path);
    Result<QString> text = co_await std::move(reading);
    // Looked up again: the read may have waited, and the table changed meanwhile.
    if (text && m_files.value(normalise(path)).startsWith("\xEF\xBB\xBF"))
        text->prepend(QChar(0xFEFF));
    co_return text;
}

Task<Result<void>> InMemoryEditorFileSystem::writeFile(QString root, QString path, QString text)
{
    const Result<QString> resolved = inside(root, path);
    if (!resolved)
        co_return tl::unexpected<Error>(resolved.error());
    const QString normal = *resolved;
    // A folder at the target is reported like a refused write; without this test the path would
    // land in both tables.
    if (writeRefused(normal) || isFolder(normal))
        co_return tl::unexpected<Error>(refusedWrite(normal));
    putFile(normal, text);
    // Counted here and not in putFile, so files a test sets up do not show in writeCount.
    ++m_writes[normal];
    co_return Result<void>{};
}

Task<Result<QByteArray>> InMemoryEditorFileSystem::readBytes(QString path)
{
    const auto found = m_files.constFind(normalise(path));
    if (found == m_files.cend())
        co_return fail(QStringLiteral("fs.read"), QStringLiteral("cannot read ") + normalise(path) +
                                                      QStringLiteral(": no such file"));
    // The returned array shares its data with the table until one side changes, so a later write
    // does not alter what the caller holds.
    co_return *found;
}

Task<Result<void>> InMemoryEditorFileSystem::writeBytes(QString root, QString path,
                                                        QByteArray bytes)
{
    const Result<QString> resolved = inside(root, path);
    if (!resolved)
        co_return tl::unexpected<Error>(resolved.error());
    if (writeRefused(*resolved) || isFolder(*resolved))
        co_return tl::unexpected<Error>(refusedWrite(*resolved));
    putBytes(*resolved, bytes);
    ++m_writes[*resolved];
    co_return Result<void>{};
}

Task<Result<void>> InMemoryEditorFileSystem::createFile(QString root, QString path)
{
    const Result<QString> resolved = inside(root, path);
    if (!resolved)
        co_return tl::unexpected<Error>(resolved.error());
    // An existing file keeps its content and counts as success, even below a refused folder,
    // because this test comes first.
    if (m_files.contains(*resolved))
        co_return Result<void>{};
    if (writeRefused(*resolved) || isFolder(*resolved))
        co_return tl::unexpected<Error>(refusedWrite(*resolved));
    // Creating an empty file does not raise its write count.
    putBytes(*resolved, QByteArray());
    co_return Result<void>{};
}

Task<Result<void>> InMemoryEditorFileSystem::deleteEntry(QString root, QString path)
{
    const Result<QString> resolved = inside(root, path);
    if (!resolved)
        co_return tl::unexpected<Error>(resolved.error());
    if (writeRefused(*resolved))
        co_return tl::unexpected<Error>(refusedWrite(*resolved));
    const QString target = *resolved;
    // Files and folders are kept apart, so both tables must be swept to remove a whole subtree. A
    // target that does not exist matches nothing and still succeeds; write counts are kept.
    m_files.removeIf([&](const auto& file) { return isAtOrBelow(file.key(), target); });
    m_folders.removeIf([&](const QString& folder) { return isAtOrBelow(folder, target); });
    co_return Result<void>{};
}

Task<std::vector<QString>> InMemoryEditorFileSystem::listFilesRecursive(QString path)
{
    std::vector<QString> files;
    const QString folder = normalise(path);
    // A missing folder gives an empty list, not an error as in listDirectory.
    if (!isFolder(folder))
        co_return files;
    // The empty filter keeps every file that list() does not skip by name. The result is already a
    // full sorted tree, so the walk below only has to flatten it.
    std::vector<FileEntry> pending = list(folder, {});
    // Depth first in name order: a folder's files before the entries that follow it.
    std::function<void(const std::vector<FileEntry>&)> walk = [&](const auto& entries) {
        for (const FileEntry& entry : entries) {
            // The recursion works because the lambda captures the std::function that holds it by
            // reference; the walk ends before the coroutine does.
            if (entry.isDir)
                walk(entry.children);
            else
                files.push_back(entry.path);
        }
    };
    walk(pending);
    co_return files;
}

void InMemoryEditorFileSystem::putFile(const QString& path, const QString& text)
{
    putBytes(path, text.toUtf8());
}

void InMemoryEditorFileSystem::putBytes(const QString& path, const QByteArray& bytes)
{
    // Paths from inside() are already normal and pass unchanged; the setup functions rely on this
    // step.
    const QString normal = normalise(path);
    m_files.insert(normal, bytes);
    addAncestors(normal);
}

void InMemoryEditorFileSystem::putFolder(const QString& path)
{
    const QString normal = normalise(path);
    m_folders.insert(normal);
    addAncestors(normal);
}

// Removes just this one entry: files below a removed folder stay in the table, unlike with
// deleteEntry.
void InMemoryEditorFileSystem::remove(const QString& path)
{
    const QString normal = normalise(path);
    m_files.remove(normal);
    m_folders.remove(normal);
}

std::optional<QString> InMemoryEditorFileSystem::fileText(const QString& path) const
{
    const auto found = m_files.constFind(normalise(path));
    if (found == m_files.cend())
        return std::nullopt;
    // Invalid UTF-8 becomes replacement characters here, where readFile would fail with
    // "fs.encoding".
    return QString::fromUtf8(*found);
}

bool InMemoryEditorFileSystem::hasFolder(const QString& path) const
{
    return isFolder(normalise(path));
}

int InMemoryEditorFileSystem::writeCount(const QString& path) const
{
    // A path that was never written gives 0.
    return m_writes.value(normalise(path));
}

void InMemoryEditorFileSystem::delayReads(const QString& path, Duration wait)
{
    // A second call for the same path replaces the earlier wait.
    m_readDelays.insert(normalise(path), wait);
}

void InMemoryEditorFileSystem::failWritesUnder(const QString& folder)
{
    // Calls add up: each folder stays refused for the life of the object.
    m_refusedFolders << normalise(folder);
}

QString InMemoryEditorFileSystem::normalise(const QString& path)
{
    // Works on the text alone and drops a trailing slash, so "/p/" and "/p" share one key.
    return QDir::cleanPath(path);
}

// A relative path is joined to the root, an absolute one is taken as it is. Normalising comes
// before the check so that ".." cannot hide an escape: with root "/p", "a/../../q" becomes "/q"
// and fails, while "../p/x" becomes "/p/x" and passes.
Result<QString> InMemoryEditorFileSystem::inside(const QString& root, const QString& path)
{
    const QString folder = normalise(root);
    const QString normal =
        normalise(QDir::isAbsolutePath(path) ? path : folder + QLatin1Char('/') + path);
    if (!isAtOrBelow(normal, folder))
        return fail(QStringLiteral("fs.outside"), path + QStringLiteral(" is outside ") + root);
    return normal;
}

// Expects a path in normal form, as the set holds no other spelling.
bool InMemoryEditorFileSystem::isFolder(const QString& path) const
{
    return m_folders.contains(path);
}

bool InMemoryEditorFileSystem::writeRefused(const QString& path) const
{
    for (const QString& folder : m_refusedFolders) {
        if (isAtOrBelow(path, folder))
            return true;
    }
    return false;
}

// For "/p/a/b.txt" the slashes at 4 and 2 add "/p/a" and "/p"; the one at 0 ends the loop and "/"
// is added separately. The loop must stop at 0, because searching on from -1 would start again at
// the end of the path.
void InMemoryEditorFileSystem::addAncestors(const QString& path)
{
    for (qsizetype slash = path.lastIndexOf(u'/'); slash > 0;
         slash = path.lastIndexOf(u'/', slash - 1))
        m_folders.insert(path.first(slash));
    if (path.startsWith(u'/'))
        m_folders.insert(QStringLiteral("/"));
}

std::vector<FileEntry> InMemoryEditorFileSystem::list(const QString& folder,
                                                      const FileEntryFilter& filter) const
{
    // The root folder already ends with a slash; adding another would give "//", which no path
    // starts with.
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    // A direct child has no further slash after the prefix: for "/p/", "/p/a" counts and "/p/a/b"
    // does not. Excluding the prefix itself matters for "/", which would otherwise be its own
    // child and recurse without end.
    auto isChild = [&](const QString& path) {
        return path.startsWith(prefix) && path.indexOf(u'/', prefix.size()) < 0 && path != prefix;
    };
    std::vector<FileEntry> entries;
    for (const QString& sub : m_folders) {
        if (!isChild(sub) || file_listing::isSkippedName(nameOf(sub)))
            continue;
        // Children are listed first, since with a filter a folder is kept only if something below
        // it passed. Without a filter empty folders stay.
        FileEntry entry{nameOf(sub), sub, true, list(sub, filter), false};
        if (filter && entry.children.empty())
            continue;
        entries.push_back(std::move(entry));
    }
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (!isChild(it.key()) || file_listing::isSkippedName(nameOf(it.key())))
            continue;
        FileEntry entry{nameOf(it.key()), it.key(), false, {}, false};
        // The filter is asked about files only; folders are judged by their children.
        if (filter && !filter(entry))
            continue;
        entries.push_back(std::move(entry));
    }
    // Hash tables iterate in no fixed order, so sorting makes the listing repeatable; the
    // recursion does the same for each level.
    file_listing::sortEntries(entries);
    return entries;
}

} // namespace quorl

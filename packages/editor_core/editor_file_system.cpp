/*
 * Gives the optional operations of the file-system interface default bodies that fail with
 * "fs.unsupported", so an implementation overrides just those it offers, and holds the listing and
 * name rules that implementations share. The defaults touch no files; the helpers work on the
 * names and entries handed to them and keep no state.
 */
#include "editor_core/editor_file_system.h"

#include <algorithm>

namespace quorl {

EditorFileSystem::~EditorFileSystem() = default;

namespace {

Error unsupported(const char* operation)
{
    return Error(QStringLiteral("fs.unsupported"),
                 QStringLiteral("this file system cannot ") + QLatin1String(operation));
}

} // namespace

Task<Result<QByteArray>> EditorFileSystem::readBytes(QString)
{
    co_return tl::unexpected(unsupported("read bytes"));
}

Task<Result<void>> EditorFileSystem::writeBytes(QString, QString, QByteArray)
{
    co_return tl::unexpected(unsupported("write bytes"));
}

Task<Result<void>> EditorFileSystem::createFile(QString, QString)
{
    co_return tl::unexpected(unsupported("create files"));
}

Task<Result<void>> EditorFileSystem::deleteEntry(QString, QString)
{
    co_return tl::unexpected(unsupported("delete"));
}

Task<Result<void>> EditorFileSystem::move(QString, QString, QString)
{
    co_return tl::unexpected(unsupported("move"));
}

Task<Result<void>> EditorFileSystem::copy(QString, QString, QString)
{
    co_return tl::unexpected(unsupported("copy"));
}

Task<std::vector<QString>> EditorFileSystem::listFilesRecursive(QString)
{
    // The return type has no room for an error, so a caller cannot tell a missing operation from
    // an empty folder.
    co_return std::vector<QString>();
}

namespace file_listing {

bool isSkippedName(QStringView name)
{
    return name == u".git" || name == u".quorl" || name == u".idea" || name == u".vscode" ||
           name == u".DS_Store";
}

void sortEntries(std::vector<FileEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const FileEntry& a, const FileEntry& b) {
        if (a.isDir != b.isDir)
            return a.isDir;
        return a.name < b.name;
    });
}

bool matchesEndings(QStringView name, QStringView endings)
{
    for (QStringView piece : endings.tokenize(u',')) {
        const QStringView ending = piece.trimmed();
        // The empty check matters because every name ends with the empty string: without it
        // ".json,," would keep every file.
        if (!ending.isEmpty() && name.endsWith(ending, Qt::CaseSensitive))
            return true;
    }
    return false;
}

FileEntryFilter endingsFilter(const QString& endings)
{
    // Captures its own copy of the endings, as the filter may outlive the caller's string and run
    // on another thread.
    return [endings](const FileEntry& file) { return matchesEndings(file.name, endings); };
}

Result<void> checkNames(const QString& path)
{
    const auto isControl = [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; };
    if (std::none_of(path.begin(), path.end(), isControl))
        return {};
    // Shown with the control characters replaced, so the message itself stays one clean line.
    QString shown = path;
    // One character for one, so "a", newline, "b" is shown as three characters with U+FFFD in the
    // middle.
    std::replace_if(shown.begin(), shown.end(), isControl, QChar(0xFFFD));
    return fail(QStringLiteral("fs.name"),
                shown + QStringLiteral(" has a control character in a name"));
}

} // namespace file_listing

} // namespace quorl

#include "editor/editor_content_provider.h"

namespace quorl {

namespace {

void collectMarkup(const std::vector<FileEntry>& entries, QStringList& files)
{
    for (const FileEntry& entry : entries) {
        if (entry.isDir)
            collectMarkup(entry.children, files);
        else if (entry.path.endsWith(u".quorl"))
            files << entry.path;
    }
}

} // namespace

std::optional<QString> EditorContentProvider::workspaceRoot() const
{
    const std::optional<FileEntry> root = m_with.fileTree ? m_with.fileTree() : std::nullopt;
    if (!root)
        return std::nullopt;
    return root->path;
}

QStringList EditorContentProvider::projectFiles() const
{
    QStringList files;
    if (const std::optional<FileEntry> root = m_with.fileTree ? m_with.fileTree() : std::nullopt)
        collectMarkup(root->children, files);
    return files;
}

QStringList EditorContentProvider::openFiles() const
{
    return m_with.tabPaths ? m_with.tabPaths() : QStringList();
}

std::optional<ActiveFile> EditorContentProvider::activeFile() const
{
    const std::optional<ActiveDocumentState> document =
        m_with.activeDocument ? m_with.activeDocument() : std::nullopt;
    if (!document || !document->path)
        return std::nullopt;
    return ActiveFile{*document->path, document->text};
}

std::optional<QString> EditorContentProvider::getFileContent(const QString& path) const
{
    const std::optional<ActiveDocumentState> document =
        m_with.activeDocument ? m_with.activeDocument() : std::nullopt;
    if (!document || !document->dirty || document->path != path)
        return std::nullopt;
    return document->text;
}

Task<Result<bool>> EditorContentProvider::writeFileContent(QString path, QString text)
{
    if (!m_with.apply)
        co_return true;
    auto applying = m_with.apply(std::move(path), std::move(text));
    const Result<void> applied = co_await std::move(applying);
    if (!applied)
        co_return tl::unexpected(applied.error());
    co_return true;
}

} // namespace quorl

/*
 * Passes a content provider's calls on to an editor that is fetched through `m_editor` on every
 * call and held by a shared_ptr while the call runs. Without an editor the queries answer empty or
 * nullopt, and a write answers false. The workspace root never comes from the editor: it is read
 * from `m_root`, as is the folder that the disk listing falls back to.
 */
#include "editor/disk_listed_content_provider.h"

#include "mcp_tools/project_files.h"

namespace quorl {

DiskListedContentProvider::DiskListedContentProvider(
    std::function<std::shared_ptr<QuorlContentProvider>()> editor, std::function<QString()> root)
    : m_editor(std::move(editor))
    , m_root(std::move(root))
{}

std::optional<QString> DiskListedContentProvider::workspaceRoot() const
{
    const QString root = m_root ? m_root() : QString();
    return root.isEmpty() ? std::nullopt : std::optional(root);
}

QStringList DiskListedContentProvider::projectFiles() const
{
    if (const std::shared_ptr<QuorlContentProvider> editor = m_editor ? m_editor() : nullptr) {
        // An empty list is what triggers the disk walk, so an editor whose tree really holds no
        // files leads there too.
        if (QStringList listed = editor->projectFiles(); !listed.isEmpty())
            return listed;
    }
    const QString root = m_root ? m_root() : QString();
    return root.isEmpty() ? QStringList() : ProjectFiles(root, nullptr).quorlFiles();
}

QStringList DiskListedContentProvider::openFiles() const
{
    const std::shared_ptr<QuorlContentProvider> editor = m_editor ? m_editor() : nullptr;
    return editor ? editor->openFiles() : QStringList();
}

std::optional<ActiveFile> DiskListedContentProvider::activeFile() const
{
    const std::shared_ptr<QuorlContentProvider> editor = m_editor ? m_editor() : nullptr;
    return editor ? editor->activeFile() : std::nullopt;
}

std::optional<QString> DiskListedContentProvider::getFileContent(const QString& path) const
{
    const std::shared_ptr<QuorlContentProvider> editor = m_editor ? m_editor() : nullptr;
    return editor ? editor->getFileContent(path) : std::nullopt;
}

Task<Result<bool>> DiskListedContentProvider::writeFileContent(QString path, QString text)
{
    const std::shared_ptr<QuorlContentProvider> editor = m_editor ? m_editor() : nullptr;
    if (!editor)
        co_return false;
    // `editor` stays in the coroutine's frame, so the editor lives until its write has finished.
    auto writing = editor->writeFileContent(std::move(path), std::move(text));
    co_return co_await std::move(writing);
}

} // namespace quorl

/*
 * Answers questions about the open folder, tabs and active document by asking a set of functions
 * at each call, and keeps no copy of what they say. contentProviderOfEditor fills those functions
 * with lambdas that lock a weak pointer to the code editor's model. Once the model is gone, reads
 * answer none or an empty list, and a write fails with an error.
 */
#include "editor/editor_content_provider.h"

#include "code_editor/code_editor_model.h"
#include "code_editor/editor_document.h"
#include "code_editor/editor_state_controller.h"
#include "code_editor/editor_tabs_controller.h"

namespace quorl {

namespace {

// Appends to one list through the whole recursion, which keeps the tree's order. A folder is
// tested first, so one named "x.quorl" is entered and not listed itself.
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
    // A document that has no path yet counts as no active file, since an ActiveFile needs one.
    if (!document || !document->path)
        return std::nullopt;
    return ActiveFile{*document->path, document->text};
}

std::optional<QString> EditorContentProvider::getFileContent(const QString& path) const
{
    const std::optional<ActiveDocumentState> document =
        m_with.activeDocument ? m_with.activeDocument() : std::nullopt;
    // None tells the caller to use the disk. The paths are compared as plain text, so
    // "/p/./a.quorl" does not match an open "/p/a.quorl", and a document without a path matches
    // nothing.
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

std::shared_ptr<QuorlContentProvider> contentProviderOfEditor(std::weak_ptr<CodeEditorModel> model)
{
    return std::make_shared<EditorContentProvider>(EditorContentProvider::Collaborators{
        .activeDocument = [model]() -> std::optional<ActiveDocumentState> {
            const std::shared_ptr<CodeEditorModel> editor = model.lock();
            if (!editor)
                return std::nullopt;
            const EditorDocument& document = editor->document();
            return ActiveDocumentState{document.path(), document.text(), document.isDirty()};
        },
        .tabPaths = [model] {
            const std::shared_ptr<CodeEditorModel> editor = model.lock();
            return editor ? editor->tabs().paths() : QStringList();
        },
        .fileTree = [model]() -> std::optional<FileEntry> {
            const std::shared_ptr<CodeEditorModel> editor = model.lock();
            // Without a state controller there is no scanned tree, so workspaceRoot answers none
            // and projectFiles an empty list.
            if (!editor || !editor->stateController())
                return std::nullopt;
            return editor->stateController()->scannedTree();
        },
        .apply = [model](QString path, QString text) -> Task<Result<void>> {
            // This shared pointer lives in the coroutine's frame, so the model stays alive until
            // the write has finished, even if its other owners let go of it meanwhile.
            const std::shared_ptr<CodeEditorModel> editor = model.lock();
            if (!editor)
                co_return fail(u"editor.closed"_qs, u"The code editor is closed."_qs);
            auto applying = editor->applyAgentWrite(std::move(path), std::move(text));
            co_return co_await std::move(applying);
        },
    });
}

} // namespace quorl

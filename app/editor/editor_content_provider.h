#pragma once

// The editor's content provider: the open folder's tree, the code editor's tabs and active
// document, and the code editor's apply function, read at every call. Only the active document's
// unsaved text wins over the disk, and only for exactly its path: every other open tab, saved or
// not, is read from disk by the caller. A write goes through the code editor, so an agent's
// change to an open file becomes an undoable edit of its buffer.
//
// Owns nothing; the code editor view that makes it owns the collaborators. Engine thread only.

#include "plugin_manager/quorl_content_provider.h"

#include "editor_core/file_entry.h"

#include <functional>
#include <memory>

namespace quorl {

// What the provider reads of the code editor's active document.
struct ActiveDocumentState {
    std::optional<QString> path;
    QString text;
    bool dirty = false;
};

class EditorContentProvider final : public QuorlContentProvider {
public:
    struct Collaborators {
        std::function<std::optional<ActiveDocumentState>()> activeDocument;
        std::function<QStringList()> tabPaths;
        // The open folder's root entry as the file tree holds it; none without a folder.
        std::function<std::optional<FileEntry>()> fileTree;
        // Writes the text through the code editor.
        std::function<Task<Result<void>>(QString path, QString text)> apply;
    };

    explicit EditorContentProvider(Collaborators collaborators)
        : m_with(std::move(collaborators))
    {}

    [[nodiscard]] std::optional<QString> workspaceRoot() const override;
    // Every ".quorl" file of the tree (case-sensitive), depth first in the tree's order.
    [[nodiscard]] QStringList projectFiles() const override;
    [[nodiscard]] QStringList openFiles() const override;
    [[nodiscard]] std::optional<ActiveFile> activeFile() const override;
    [[nodiscard]] std::optional<QString> getFileContent(const QString& path) const override;
    [[nodiscard]] Task<Result<bool>> writeFileContent(QString path, QString text) override;

private:
    Collaborators m_with;
};

class CodeEditorModel;

// The content provider of one code editor: its active document, its tabs, its state controller's
// scanned folder and its agent writes. It holds the model weakly: once the editor is gone it
// answers as an empty editor and refuses writes.
[[nodiscard]] std::shared_ptr<QuorlContentProvider>
contentProviderOfEditor(std::weak_ptr<CodeEditorModel> model);

} // namespace quorl

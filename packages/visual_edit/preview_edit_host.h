#pragma once

// PreviewEditHost: the preview panel's side of its EditController. It answers the controller's
// questions (the current text of a file, writing a file) and shows what an edit produced: a
// transient, not yet written text while a gesture runs, or a written text at once, before the
// file watcher reports it. In edit mode it also keeps the edit board's artboards (built from the
// route board) and routes transient edits made on an artboard to that artboard only.
//
// Owned by the preview panel, which supplies the hooks and outlives it. UI event loop only;
// results of reads that end after the panel was hidden are dropped.

#include "async/lifetime.h"
#include "async/task.h"
#include "base/result.h"
#include "editing/edit_preview_panel.h"
#include "visual_edit/route_board.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

struct PreviewEditHostHooks {
    std::function<std::optional<QString>()> projectRoot;
    // The previewed file's path and the panel's input text (the editor's buffer of it).
    std::function<QString()> previewedPath;
    std::function<QString()> inputText;
    // Whether the panel is shown, and whether edit mode is on.
    std::function<bool()> mounted;
    std::function<bool()> editMode;
    // An unforced render of the main preview.
    std::function<void()> requestRender;
    // What the panel shows changed (transient texts, board specs).
    std::function<void()> stateChanged;
    // Reads a file from disk. Empty: reads it directly.
    std::function<Task<Result<QString>>(QString path)> readFile;
    // Writes a file. Empty: an atomic write inside the project (or at the path without one).
    std::function<Task<Result<void>>(QString path, QString text)> writeFile;
    // The board's entry file: the configuration's entry point. Empty: the previewed file.
    std::function<Task<std::optional<QString>>()> boardEntryPath;
};

class PreviewEditHost final : public EditPreviewPanel {
public:
    explicit PreviewEditHost(PreviewEditHostHooks hooks);
    ~PreviewEditHost() override;

    // ---- What the edit controller asks

    Task<std::optional<QString>> baseContent(QString path) override;
    Task<Result<void>> writeFile(QString path, QString text) override;
    void refreshAfterWrite(const std::optional<QString>& artboardId, const QString& path,
                           bool fromHistory, const QString& text) override;
    void previewTransient(const std::optional<QString>& artboardId, const QString& path,
                          const QString& text) override;
    void clearTransient(const std::optional<QString>& artboardId) override;

    // ---- What the panel asks

    // The text to render the previewed file with instead of its buffer; nothing for the buffer.
    const std::optional<QString>& transientContent() const { return m_transient; }
    const std::optional<QString>& pendingWrite() const { return m_pendingWrite; }
    const std::optional<std::vector<ArtboardSpec>>& boardSpecs() const { return m_boardSpecs; }
    const std::optional<QString>& boardTransientId() const { return m_boardTransientId; }
    const std::optional<QString>& boardTransientText() const { return m_boardTransientText; }
    // False while a board shows in edit mode: the main preview is not rendered then.
    bool rendersMainPreview() const;

    // The panel's input text changed: the pending write and the transient text end (the board
    // is rebuilt when a pending write was held).
    void inputTextChanged();
    // Edit mode ended: the board is forgotten.
    void leaveBoard();
    // Builds (or rebuilds) the board's specs; with `changedPaths`, only when one of them has the
    // base name of an artboard's file or of the entry.
    Task<> buildBoardSpecs(std::optional<QStringList> changedPaths = std::nullopt);

    // The path made absolute against the project root (as given without a root).
    QString resolveSourcePath(const QString& path) const;

private:
    bool mounted() const;
    bool isPreviewed(const QString& path) const;
    void changed();
    void render();
    void dropTransient();
    void dropBoardTransient();
    Task<std::optional<QString>> readOrNull(QString path);
    Task<std::optional<QString>> boardEntry();

    PreviewEditHostHooks m_hooks;
    std::optional<QString> m_transient;
    std::optional<QString> m_pendingWrite;
    std::optional<std::vector<ArtboardSpec>> m_boardSpecs;
    std::optional<QString> m_boardTransientId;
    std::optional<QString> m_boardTransientText;
    LifetimeToken m_lifetime;
};

} // namespace quorl

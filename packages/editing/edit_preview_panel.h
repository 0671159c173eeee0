#pragma once

// What the edit controller needs from the preview panel it serves: the current text of a file,
// writing a file, and the three ways the panel shows a result (refresh after a write, a transient
// preview, clearing the transient preview). The live preview's panel implements it; tests use a
// fake. Called on the UI event loop.

#include "async/task.h"
#include "base/result.h"

#include <QString>

#include <optional>

namespace quorl {

class EditPreviewPanel {
public:
    virtual ~EditPreviewPanel();

    // The text of the file as the panel sees it (its in-memory source of the document it shows,
    // else the file on disk); nothing when it cannot be read (the panel logs why).
    [[nodiscard]] virtual Task<std::optional<QString>> baseContent(QString path) = 0;
    // Writes the whole text to the file; the failure, when it fails.
    [[nodiscard]] virtual Task<Result<void>> writeFile(QString path, QString text) = 0;
    // Shows a text that was just written (by an edit, or by undo or redo when fromHistory).
    virtual void refreshAfterWrite(const std::optional<QString>& artboardId, const QString& path,
                                   bool fromHistory, const QString& text) = 0;
    // Shows a text that is not written yet (a drag or a slider still moving).
    virtual void previewTransient(const std::optional<QString>& artboardId, const QString& path,
                                  const QString& text) = 0;
    // Drops the transient preview.
    virtual void clearTransient(const std::optional<QString>& artboardId) = 0;
};

} // namespace quorl

#pragma once

// Two small records of the preview's render pipeline.
//
// PendingRender: whether a render is still coming. scheduled() hands out the one outcome that
// every request until the next finished render shares; settled() sets it and forgets it.
//
// DiskNewerBuffers: the panel's text of a file at the moment that file changed on disk under it
// while no editor tab held it. While the panel's text is still that text, the disk copy is the
// newer one and renders leave the file to the guest's own reading.
//
// Used on the panel's engine thread only.

#include "async/shared_outcome.h"

#include <QString>

#include <map>
#include <optional>

namespace quorl {

class PendingRender {
public:
    [[nodiscard]] SharedOutcome<bool> scheduled();
    void settled();
    [[nodiscard]] bool isPending() const { return m_pending.has_value(); }
    [[nodiscard]] std::optional<SharedOutcome<bool>> pending() const { return m_pending; }

private:
    std::optional<SharedOutcome<bool>> m_pending;
};

class DiskNewerBuffers {
public:
    void diskChanged(const QString& path, const QString& panelText, bool editorHoldsBuffer);
    // Whether the panel's `text` of `path` is older than the disk; a changed text forgets it.
    [[nodiscard]] bool isBehind(const QString& path, const QString& text);
    [[nodiscard]] bool empty() const { return m_texts.empty(); }

private:
    std::map<QString, QString> m_texts;
};

} // namespace quorl

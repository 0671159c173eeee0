#pragma once

// Turning what the guest preview reports into selections, and keeping a selection on the same
// element after the tree was rebuilt. Free functions used on the UI event loop.

#include "base/value.h"
#include "editing/edit_selection_controller.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

// Turns a file path as the preview reports it into a project path.
using ReportedPathResolver = std::function<QString(const QString& reportedPath)>;

// The links of a reported chain: every map entry whose "file" is text and whose "line" is a
// number; anything else is skipped, and a value that is no list gives none.
[[nodiscard]] std::vector<SelectionChainLink>
selectionChainLinks(const Value& chain, const ReportedPathResolver& resolve = {});

// Publishes the guest's own selection (payload with "id", "name", "width", "height", "source"
// and "chain") as the selection of surface ""; false, and nothing published, when the payload is
// missing, names another id or has no usable source.
bool publishSelectionFromPreview(const QString& selectedId, const std::optional<Value>& payload,
                                 const ReportedPathResolver& resolve,
                                 EditSelectionController& selection);

// Publishes the node of the live preview with the id when it has a source; otherwise clears the
// selection.
void publishLiveSelection(const std::optional<QString>& selectedId,
                          EditSelectionController& selection, const InspectorNodeList& nodes);

// The id to keep selected after the tree was rebuilt: the first node written on the same file and
// line (the old id when the new tree is empty); nothing when no node is, and the selection is
// then dropped.
[[nodiscard]] std::optional<QString>
reanchorSelectedId(const QString& selectedId, const InspectorNodeSource& source,
                   const std::vector<InspectorTreeNode>& nodes);

} // namespace quorl

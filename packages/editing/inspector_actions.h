#pragma once

// The inspector's action strings ("inspector:set:padding:16", "inspector:toggle:layout", ...): the
// right-hand panel of the studio passes every action string of the inspector and selection-chain
// screens here, and the edits they ask for run through the edit session as parameter commands.
// Used on the UI event loop; a committed edit finishes asynchronously and reports its outcome as
// the session's error ("" on success).

#include "editing/inspector_records.h"

#include <QString>

#include <functional>
#include <optional>

namespace quorl {

class BuilderRegistry;
class EditSelectionController;
class EditSessionController;

// Yields the element vocabulary, or null while there is none.
using BuilderRegistryProvider = std::function<const BuilderRegistry*()>;

// True when the text is an inspector action (also when it then does nothing), false otherwise.
// `onToggleGroup` receives the group of a "toggle" action when given. The errors the edit reports
// are in English, or in Russian when `russian` is set (the inspector's language).
bool handleInspectorAction(const QString& action, const BuilderRegistryProvider& registry,
                           EditSelectionController& selection, EditSessionController& session,
                           const std::function<void(const QString& group)>& onToggleGroup,
                           bool russian);

// The node of the selection's list that has the selected id, or nothing.
[[nodiscard]] std::optional<InspectorTreeNode>
selectedNode(const EditSelectionController& selection);

} // namespace quorl

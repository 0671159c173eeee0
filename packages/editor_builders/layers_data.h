#pragma once

// "LayersData": the element tree of the live preview as a flat list of rows for the layers
// panel, from the studio's edit selection controller found through EditSelectionScope. It shows
// its "loading" child while no controller is in reach, "ready" once one is found, and publishes
// with notification on every pass: when its scope changes, when the controller notifies, and when
// the screen binds another variable.
//
// Outputs, in writing order: "nodes" (rows of id, label, depth, hasChildren, selected, nonVisual,
// action "layers:select:<id>", file, line, openAction "layers:open:<id>" for a node with a
// source), "count", "selectedId" (empty when none) and "selectedIndex" (-1 when none matches). An
// output given anything but a variable fails the element's build.
//
//   LayersData nodes:@nodes selectedIndex:@selected
//     Text 'No preview' id:'loading'
//     Column id:'ready'
//
// Engine thread only.

#include "editor_builders/data_rows.h"

#include "render/builder_kinds.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace quorl {

class EditSelectionController;

[[nodiscard]] QuorlElementBuilderRef makeLayersDataBuilder();

// The 4 keys in writing order, and one publication (an empty one without a controller).
[[nodiscard]] const QStringList& layersDataKeys();
[[nodiscard]] DataOutputs layersOutputs(const EditSelectionController* controller);

// Routes "layers:select:<id>" and "layers:open:<id>" to the shell's layers action and answers
// true; false for every other text (another prefix, no verb, an empty verb, another verb).
[[nodiscard]] bool handleLayersAction(const QString& action,
                                      const std::function<void(const QString&)>& shellAction);

} // namespace quorl

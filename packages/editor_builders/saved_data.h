#pragma once

// "SavedData": what the running preview of the user's project has saved (its key-value storage
// and its record collections with their sizes), from the window's guest inspector bus found
// through the getter the element was registered with each time it is built. After its first
// frame it asks the bus to fetch once, unless the bus has loaded or is loading already (the bus
// does nothing without a preview to ask). It shows "loading" while a preview is attached and the
// first fetch has not finished, "ready" otherwise.
//
// Outputs, each written with notification on every pass, in this order: "storage" (rows of key,
// value), "collections" (rows of name, count, clearAction "design:data:clear:<name>"), "count"
// (entries plus collections), "loading", "loaded", "available" (a preview is attached),
// "reloadAction" ("design:data:reload"). The design system's action handler runs the actions.
//
// Engine thread only.

#include "editor_builders/data_rows.h"

#include "render/builder_kinds.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

class GuestInspectorBus;

using GuestInspectorBusGetter = std::function<std::shared_ptr<GuestInspectorBus>()>;

[[nodiscard]] QuorlElementBuilderRef makeSavedDataBuilder(GuestInspectorBusGetter bus);

[[nodiscard]] const QStringList& savedDataKeys();
[[nodiscard]] DataOutputs savedDataOutputs(const GuestInspectorBus* bus);

} // namespace quorl

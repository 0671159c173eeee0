#pragma once

// "DesignSystemData": the theme tokens of the open project for the editor's design system
// screen, one row per token path with its value in the viewed mode and in every mode, its source
// and the "design:" actions that edit the project's theme layer, from the window's
// DesignSystemController (a getter called at each build). Inputs "filter" and "viewMode" may be
// texts or variables the element follows.
//
// The rows are recomputed asynchronously on start, whenever the controller notifies and whenever
// an input changes; only the newest recompute writes. Until the first one has read the tokens the
// element shows its "loading" child, then "ready".
//
// Outputs: "tokens" (ungrouped tokens in path order, then per group in name order a group row and,
// unless collapsed with an empty filter, its tokens), "count", "mode", "modes", "canEdit",
// "error", "kit", "kitStale", "kits", "kitsOffered".
//
//   DesignSystemData filter:$query tokens:@tokens mode:@mode
//     Text 'Reading…' id:'loading'
//     Column id:'ready'
//
// Engine thread only.

#include "render/builder_kinds.h"

#include "base/value.h"
#include "editor_core/design_system_controller.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace quorl {

using DesignSystemControllerGetter = std::function<std::shared_ptr<DesignSystemController>()>;

[[nodiscard]] QuorlElementBuilderRef makeDesignSystemDataBuilder(DesignSystemControllerGetter get);

[[nodiscard]] const QStringList& designSystemDataKeys();

// The rows of the catalogues for the viewed mode, the modes that have a catalogue, the filter and
// the collapsed groups.
[[nodiscard]] Value designTokenRows(const DesignTokenCatalogues& catalogues, const QString& mode,
                                    const QStringList& modes, const QString& filter,
                                    const QSet<QString>& collapsed);

// The viewed mode: the requested one when the project has it, else the current one when it has
// it, else the first, else empty.
[[nodiscard]] QString designViewMode(const QString& requested, const QString& current,
                                     const QStringList& modes);

} // namespace quorl

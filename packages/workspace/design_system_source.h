#pragma once

// What the design system screen reads and writes of the open project, handed to its controller:
// the theme controller's modes and current mode; each mode's tokens (the mode's base theme
// document deep-merged with the brand kit's layer and then the project's layer, without
// "brightness" and "mode", each with where its value comes from); the base value of a token; and
// the token editor as the controller's layer writer, which refreshes the theme sources after a
// write. The brand kit state is empty: no kit source is wired in yet, so the kit verbs of the
// screen change nothing.
//
// Engine thread only; layer files are read and written on the file worker.

#include "editor_core/design_system_controller.h"
#include "render/theme_controller.h"

#include "base/value_map.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

struct DesignSystemSources {
    // The open project's folder; none without one.
    std::function<std::optional<QString>()> projectRoot;
    // The theme layers of the open project, by mode.
    std::function<QuorlThemeLayers()> layers;
    // The base theme documents by mode ("light", "dark").
    std::function<ValueMap()> baseDocuments;
    // The window's project theme controller; null when there is none.
    std::function<std::shared_ptr<QuorlThemeController>()> themeController;
    // Reads the project's theme sources again after a write.
    std::function<void()> refreshThemeSources;
};

// Gives the controller its plug-in functions over the sources.
void wireDesignSystem(DesignSystemController& controller, DesignSystemSources sources);

// The token catalogue of each mode of the project at `root` (blocking; small files).
[[nodiscard]] DesignTokenCatalogues readDesignTokens(const QString& root,
                                                     const QuorlThemeLayers& layers,
                                                     const ValueMap& baseDocuments,
                                                     const QStringList& modes);

// The value text of the dotted path in the mode's base document (the "light" one for a mode
// without its own); none when the document has no such leaf.
[[nodiscard]] std::optional<QString> baseTokenValue(const ValueMap& baseDocuments,
                                                    const QString& mode, const QString& path);

} // namespace quorl

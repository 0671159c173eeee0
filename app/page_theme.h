#pragma once

// The theme of a page shown by "quorl render" or "quorl view": one theme controller for the
// engine's default scope, so `theme` exists in every expression whatever the flags. Each mode is
// composed, lowest first, of
//   1. the product's default scheme (light and dark of the default seed),
//   2. the project's brand-kit theme ("data/theme/brandkit/<mode>.json", when project.json names
//      a kit) and its own theme documents (project.json's "theme", else data/theme/*.json),
//   3. what the command line asks: --seed replaces the primary colour of every mode, --theme
//      selects the mode over the stored choice.
// Theme files are read from inside the project when the theme is installed; what cannot be used
// of them is left out (its default applies) and reported, naming the file and the key.
//
// Engine thread, with the engine current.

#include "base/value.h"
#include "base/value_map.h"

#include "toolkit/foundation/color.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class QuorlStorageInterface;
class QuorlThemeController;

struct PageThemeOptions {
    // "--theme": "light" or "dark", chosen over the stored mode.
    std::optional<QString> mode;
    // "--seed": the primary colour of every mode.
    std::optional<tk::Color> seed;
    // Where the chosen mode is kept (the page's storage), or none.
    std::shared_ptr<QuorlStorageInterface> storage;
    // Told each problem of the project's theme files, "FILE: key: message".
    std::function<void(const QString&)> warn;
};

// The mode documents of the page's project, composed as above (without the mode selection).
[[nodiscard]] ValueMap pageThemeDocumentsOf(const QString& projectRoot,
                                            const std::optional<tk::Color>& seed,
                                            const std::function<void(const QString&)>& warn);

// A controller for the engine's default scope over pageThemeDocumentsOf(the page's project).
// Without --theme and a stored choice the page is shown light.
[[nodiscard]] std::shared_ptr<QuorlThemeController>
installPageTheme(const QString& page, const PageThemeOptions& options);

// The base theme documents of a shown page, "light" and "dark": the brightness and the seed colour
// (the default seed without one) as the primary colour.
[[nodiscard]] ValueMap pageThemeDocuments(const std::optional<tk::Color>& seed);

// The theme the renderer publishes for `document` in the light mode (what expressions read as
// `theme`), made by a theme controller of its own.
[[nodiscard]] Value publishedTheme(const Value& document);

} // namespace quorl

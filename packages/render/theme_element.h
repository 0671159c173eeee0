#pragma once

// The markup element "Theme": overrides parts of the toolkit theme for its subtree (brightness,
// colour scheme, named colours) and, when it names a `mode`, gives its subtree a local theme
// pinned to that mode, so a dark panel can sit inside a light page. The local theme is attached
// once, when the element first mounts (attachLocalTheme, called by the pipeline), as the
// element's own "theme" parameter: expressions below it that read `theme` see the local theme.
//
// The builder is shared by every Theme element of an engine and used on its thread only.

#include "render/builder_kinds.h"

#include "toolkit/material/color_scheme.h"

#include <memory>

namespace quorl {

class QuorlParams;
class QuorlSubscribeVariable;
class QuorlThemeController;

class QuorlThemeBuilder final : public QuorlWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;

    // Gives a mounting Theme element with a `mode` its local theme; nothing for other elements.
    static void attachLocalTheme(QuorlElement& element);
    // The live controller whose local themes hold the variable, or null.
    [[nodiscard]] static std::shared_ptr<QuorlThemeController>
    controllerFor(const QuorlSubscribeVariable& variable);
};

// A colour-scheme parameter object: "fromSeed" as its first positional value seeds the scheme
// from `seedColor` (the standard blue by default), else the fixed baseline scheme of the
// `brightness` ("dark" or light); then each of the 46 role keys that is present replaces that
// role (a value that is no colour reads transparent, after a report).
[[nodiscard]] tk::ColorScheme quorlParseColorScheme(const QuorlParams& params);

} // namespace quorl

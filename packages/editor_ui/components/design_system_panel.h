#pragma once

// The native view of the editor's own design tokens: a light/dark switch, then the colours,
// type scale, spacing, radii and shadows of the chosen palette, in one scrolling list. The
// studio's "Design system" tab shows it when its markup screen cannot be shown.
//
// The panel's own grounds, borders and labels follow the editor theme of its context; the values
// it lists come from the constant theme of the chosen brightness, so the light tokens can be read
// inside a dark editor. The choice starts at the context theme's brightness and lasts as long as
// the panel.
//
// Keys for finding its parts: "design-color:<name>" (a colour cell), "design-hex:<name>" (its
// hex text), "design-radius:<name>" (a radius sample), "design-shadow:<name>" (a shadow sample).
//
// Engine thread only.

#include "toolkit/foundation/color.h"
#include "toolkit/widgets/component.h"

#include <QString>

namespace quorl {

// "#RRGGBB" for an opaque colour, else "#AARRGGBB"; upper-case digits.
[[nodiscard]] QString designSystemHex(tk::Color color);

class DesignSystemPanel final : public tk::StatefulView {
public:
    struct Props {
        tk::KeyPtr key{};
    };
    TK_VIEW_CLASS(DesignSystemPanel)
    TK_VIEW_FACTORY(DesignSystemPanel)
    explicit DesignSystemPanel(Props props)
        : tk::StatefulView(props.key)
    {}
    std::unique_ptr<tk::StateBase> createState() const override;
};

} // namespace quorl

#pragma once

// Material: a surface other components sit on. It paints, in this order, the shadows of its
// elevation, its colour (with the surface tint laid over it as the elevation asks), the ink of
// the controls on it, its child, and the outline of its shape; it may clip the ink and child to
// its shape. A new elevation or colour animates over `animationDuration` (200 ms); a new shape
// takes effect at once.
//
//   canvas        a rectangle (or the shape given), the theme's canvas colour
//   card          rounded corners of 2 by default, the theme's card colour
//   circle        a circle
//   button        rounded corners of 2 by default
//   transparency  nothing of its own: no colour or shadow, only ink
//
// Each Material is a repaint boundary, so ink that animates on it repaints only it.
//
// Card: a Material of type card with the card's theme colour, rounded corners of 12, elevation 1
// and a margin of 4.

#include "toolkit/foundation/edge_insets.h"
#include "toolkit/material/ink_features.h"
#include "toolkit/painting/borders.h"
#include "toolkit/painting/paint.h"
#include "toolkit/text/text_style.h"
#include "toolkit/widgets/ticker_provider.h"

#include "base/value.h"

#include <optional>

namespace tk {

using quorl::Duration;

enum class MaterialType { canvas, card, circle, button, transparency };

class Material final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        MaterialType type = MaterialType::canvas;
        double elevation = 0;
        std::optional<Color> color{};
        std::optional<Color> shadowColor{};
        // Laid over the colour by elevation; no tint when absent.
        std::optional<Color> surfaceTintColor{};
        // The default text style of the content; the theme's bodyMedium when absent.
        std::optional<TextStyle> textStyle{};
        // Corners for the canvas, card and button types when no shape is given.
        std::optional<BorderRadius> borderRadius{};
        std::shared_ptr<const ShapeBorder> shape{};
        bool borderOnForeground = true;
        Clip clipBehavior = Clip::none;
        Duration animationDuration = Duration::fromMilliseconds(200);
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Material)
    TK_VIEW_FACTORY(Material)
    explicit Material(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

    // The ink of the nearest Material above `context`; null when there is none.
    [[nodiscard]] static InkControllerPtr inkOf(const BuildContext& context);

private:
    Props m_props;
};

class Card final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<Color> color{};
        std::optional<Color> shadowColor{};
        std::optional<Color> surfaceTintColor{};
        std::optional<double> elevation{};
        std::shared_ptr<const ShapeBorder> shape{};
        bool borderOnForeground = true;
        std::optional<EdgeInsetsGeometry> margin{};
        std::optional<Clip> clipBehavior{};
        // Whether the card's content reads as one node to assistive technology.
        bool semanticContainer = true;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Card)
    TK_VIEW_FACTORY(Card)
    explicit Card(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

class RenderObject;

// The solid colour a Material's box fills its shape with; none for other boxes and for
// transparent materials. Lets tools that describe a screen read surfaces without pixels.
[[nodiscard]] std::optional<Color> materialFillOf(const RenderObject& object);
// Whether the object is a Material's box (whatever its surface), for tools that sort render
// objects by class once and ask materialFillOf only of these.
[[nodiscard]] bool isMaterialBox(const RenderObject& object);

} // namespace tk

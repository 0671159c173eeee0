#pragma once

// Decorated boxes: DecoratedBox paints a decoration behind or in front of its child; Container
// combines the common box views (alignment, padding, colour or decoration, clip, size,
// constraints, margin, transform) in one, building them in a fixed order.

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/painting/decoration.h"
#include "toolkit/rendering/decorated_box.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/layout_views.h"

#include <optional>

namespace tk {

class DecoratedBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        DecorationPtr decoration{};
        DecorationPosition position = DecorationPosition::background;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(DecoratedBox)
};

// From the child outwards: Align (alignment), Padding (padding plus the decoration's border),
// ColoredBox (colour, only without a decoration: a decoration with a colour paints instead),
// a clip to the decoration's outline (clipBehavior), DecoratedBox (decoration), a foreground
// DecoratedBox, ConstrainedBox (width, height and constraints), Padding (margin) and Transform.
// Without a child and without tight constraints it is as big as it may be where bounded and as
// small as possible otherwise.
class Container final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<AlignmentGeometry> alignment{};
        std::optional<EdgeInsetsGeometry> padding{};
        std::optional<Color> color{};
        DecorationPtr decoration{};
        DecorationPtr foregroundDecoration{};
        std::optional<double> width{};
        std::optional<double> height{};
        std::optional<BoxConstraints> constraints{};
        std::optional<EdgeInsetsGeometry> margin{};
        std::optional<Matrix4> transform{};
        std::optional<AlignmentGeometry> transformAlignment{};
        Clip clipBehavior = Clip::none;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Container)
    TK_VIEW_FACTORY(Container)
    explicit Container(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk

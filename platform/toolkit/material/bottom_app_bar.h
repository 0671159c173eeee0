#pragma once

// BottomAppBar: the bar at the bottom of a page (its Scaffold's bottomNavigationBar), 80 pixels
// high with a padding of 16 by 12, on the surface-container colour at elevation 3.
//
// With a notch shape it cuts a notch for a floating action button docked across its top edge:
// it reads where the button lies from the page's ScaffoldGeometry at paint time, so the notch
// follows the button without a rebuild. The circular notch is a circle around the button's
// centre whose radius is half the button's width plus `notchMargin` (4 by default; a negative or
// non-finite margin counts as 0 and is reported).

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/foundation/geometry.h"
#include "toolkit/painting/paint.h"
#include "toolkit/widgets/component.h"

#include <QPainterPath>

#include <memory>
#include <optional>

namespace tk {

// The outline of a bar (`host`) with a notch for `guest` cut into it.
class NotchedShape {
public:
    virtual ~NotchedShape() = default;
    // `guest` absent, or clear of the host's top edge: the plain host rectangle.
    [[nodiscard]] virtual QPainterPath outerPath(const Rect& host,
                                                 std::optional<Rect> guest) const = 0;
};

// A circular notch: the guest's circle (its width across) cut out of the host's top edge.
class CircularNotchedRectangle final : public NotchedShape {
public:
    QPainterPath outerPath(const Rect& host, std::optional<Rect> guest) const override;
};

class BottomAppBar final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<Color> color{};
        std::optional<double> elevation{};
        std::shared_ptr<const NotchedShape> shape{};
        Clip clipBehavior = Clip::none;
        double notchMargin = 4;
        std::optional<double> height{};
        std::optional<EdgeInsets> padding{};
        std::optional<Color> surfaceTintColor{};
        std::optional<Color> shadowColor{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(BottomAppBar)
    TK_VIEW_FACTORY(BottomAppBar)
    explicit BottomAppBar(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk

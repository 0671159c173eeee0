#pragma once

// ExpansionTile: a ListTile that shows more children under it when tapped. Expanding and
// collapsing animate over 200 ms: the children's height grows from nothing, the trailing arrow
// turns half a turn, and the background, text and icon colours move between their collapsed and
// expanded values. Collapsed children are dropped once the animation ends, unless
// maintainState keeps them (offstage, their animations paused).
//
// The tile keeps its expanded state itself; onExpansionChanged reports each change.

#include "toolkit/foundation/alignment.h"
#include "toolkit/material/list_tile.h"
#include "toolkit/widgets/flex_views.h"

namespace tk {

class ExpansionTile final : public StatefulView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr leading{};
        ViewPtr title{};
        ViewPtr subtitle{};
        // The turning arrow when absent.
        ViewPtr trailing{};
        std::vector<ViewPtr> children{};
        std::function<void(bool)> onExpansionChanged{};
        bool initiallyExpanded = false;
        bool maintainState = false;
        std::optional<EdgeInsetsGeometry> tilePadding{};
        // No padding when absent.
        std::optional<EdgeInsetsGeometry> childrenPadding{};
        // The children's column aligns them to the centre when absent.
        std::optional<CrossAxisAlignment> expandedCrossAxisAlignment{};
        // Centre when absent.
        std::optional<Alignment> expandedAlignment{};
        std::optional<Color> backgroundColor{};
        std::optional<Color> collapsedBackgroundColor{};
        std::optional<Color> textColor{};
        std::optional<Color> collapsedTextColor{};
        std::optional<Color> iconColor{};
        std::optional<Color> collapsedIconColor{};
        std::shared_ptr<const ShapeBorder> shape{};
        std::shared_ptr<const ShapeBorder> collapsedShape{};
        Clip clipBehavior = Clip::none;
        std::optional<bool> dense{};
        std::optional<VisualDensity> visualDensity{};
    };
    TK_VIEW_CLASS(ExpansionTile)
    TK_VIEW_FACTORY(ExpansionTile)
    explicit ExpansionTile(Props props)
        : StatefulView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    std::unique_ptr<StateBase> createState() const override;

private:
    Props m_props;
};

} // namespace tk

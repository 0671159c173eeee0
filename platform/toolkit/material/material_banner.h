#pragma once

// MaterialBanner: a prominent message across the top of a page, built where it stands: an
// optional leading part (an icon), the content, and its actions at the end of the same row when
// there is one action, or in a row under the content (an OverflowBar) when there are several or
// forceActionsBelow holds. A divider closes it at the bottom. (Banner is the unrelated corner
// ribbon.)

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/widgets/component.h"

#include <optional>
#include <vector>

namespace tk {

class MaterialBanner final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr content{};
        ViewPtr leading{};
        std::vector<ViewPtr> actions{};
        bool forceActionsBelow = false;
        std::optional<Color> backgroundColor{};
        std::optional<double> elevation{};
        std::optional<Color> shadowColor{};
        std::optional<Color> surfaceTintColor{};
        std::optional<Color> dividerColor{};
        std::optional<EdgeInsetsGeometry> padding{};
        std::optional<EdgeInsetsGeometry> leadingPadding{};
    };
    TK_VIEW_CLASS(MaterialBanner)
    TK_VIEW_FACTORY(MaterialBanner)
    explicit MaterialBanner(Props props)
        : StatelessView(props.key)
        , m_props(std::move(props))
    {}
    const Props& props() const { return m_props; }
    ViewPtr build(BuildContext& context) const override;

private:
    Props m_props;
};

} // namespace tk

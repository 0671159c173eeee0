#pragma once

// Views of the sliver groups.
//
//   SliverMainAxisGroup      slivers one after another, scrolling as one section
//   SliverCrossAxisGroup     slivers side by side as columns; a SliverCrossAxisConstrained
//                            column takes at most its maximum, the others share the rest by flex
//   SliverCrossAxisExpanded  gives a column of a cross-axis group its flex (at least 1)

#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/parent_data_view.h"

namespace tk {

class SliverMainAxisGroup final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Slivers.
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(SliverMainAxisGroup)
    bool isSliver() const override { return true; }
};

class SliverCrossAxisGroup final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Slivers.
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(SliverCrossAxisGroup)
    bool isSliver() const override { return true; }
};

class SliverCrossAxisExpanded final : public ParentDataView {
public:
    struct Props {
        KeyPtr key{};
        // Below 1 counts as 1 (reported).
        int flex = 1;
        // A sliver.
        ViewPtr child{};
    };
    TK_VIEW_CLASS(SliverCrossAxisExpanded)
    TK_VIEW_FACTORY(SliverCrossAxisExpanded)
    explicit SliverCrossAxisExpanded(Props props);
    bool isSliver() const override { return true; }
    ApplyResult applyParentData(ParentData* data) const override;
    QString expectedParent() const override;

private:
    int m_flex;
};

} // namespace tk

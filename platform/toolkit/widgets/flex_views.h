#pragma once

// Views that lay children out in a line (Flex, Row, Column) and the parent-data views that make a
// child flexible (Expanded, Flexible, Spacer). See toolkit/rendering/flex_box.h for the rules.

#include "toolkit/rendering/flex_box.h"
#include "toolkit/widgets/component.h"
#include "toolkit/widgets/parent_data_view.h"
#include "toolkit/widgets/render_object_view.h"

#include <vector>

namespace tk {

// The properties of Row and Column.
struct FlexLineProps {
    KeyPtr key{};
    MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
    MainAxisSize mainAxisSize = MainAxisSize::max;
    CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
    // The ambient Directionality when absent.
    std::optional<TextDirection> textDirection{};
    VerticalDirection verticalDirection = VerticalDirection::down;
    std::optional<TextBaseline> textBaseline{};
    Clip clipBehavior = Clip::none;
    double spacing = 0;
    std::vector<ViewPtr> children{};
};

class Flex final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        Axis direction = Axis::vertical;
        MainAxisAlignment mainAxisAlignment = MainAxisAlignment::start;
        MainAxisSize mainAxisSize = MainAxisSize::max;
        CrossAxisAlignment crossAxisAlignment = CrossAxisAlignment::center;
        std::optional<TextDirection> textDirection{};
        VerticalDirection verticalDirection = VerticalDirection::down;
        std::optional<TextBaseline> textBaseline{};
        Clip clipBehavior = Clip::none;
        double spacing = 0;
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(Flex)
};

class Row final : public MultiChildRenderObjectView {
public:
    using Props = FlexLineProps;
    TK_MULTI_CHILD_VIEW(Row)
};

class Column final : public MultiChildRenderObjectView {
public:
    using Props = FlexLineProps;
    TK_MULTI_CHILD_VIEW(Column)
};

// A child of a flex that takes up to (loose) or exactly (tight) its share of the free space.
class Flexible final : public ParentDataView {
public:
    struct Props {
        KeyPtr key{};
        int flex = 1;
        FlexFit fit = FlexFit::loose;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Flexible)
    TK_VIEW_FACTORY(Flexible)
    explicit Flexible(Props props);
    ApplyResult applyParentData(ParentData* data) const override;
    QString expectedParent() const override;

private:
    int m_flex;
    FlexFit m_fit;
};

// A child of a flex that fills its share of the free space.
class Expanded final : public ParentDataView {
public:
    struct Props {
        KeyPtr key{};
        int flex = 1;
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Expanded)
    TK_VIEW_FACTORY(Expanded)
    explicit Expanded(Props props);
    ApplyResult applyParentData(ParentData* data) const override;
    QString expectedParent() const override;

private:
    int m_flex;
};

// Empty room that takes its share of a flex's free space.
class Spacer final : public StatelessView {
public:
    struct Props {
        KeyPtr key{};
        int flex = 1;
    };
    TK_VIEW_CLASS(Spacer)
    TK_VIEW_FACTORY(Spacer)
    explicit Spacer(Props props)
        : StatelessView(props.key)
        , m_flex(props.flex)
    {}
    ViewPtr build(BuildContext& context) const override;

private:
    int m_flex;
};

} // namespace tk

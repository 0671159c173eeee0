#pragma once

// Views that paint children on top of each other (Stack, IndexedStack) and the parent-data view
// that places a child of a stack by its edges (Positioned). See toolkit/rendering/stack_box.h.

#include "toolkit/rendering/stack_box.h"
#include "toolkit/widgets/parent_data_view.h"
#include "toolkit/widgets/render_object_view.h"

#include <vector>

namespace tk {

class Stack final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        AlignmentGeometry alignment = AlignmentDirectional::topStart();
        // The ambient Directionality when absent.
        std::optional<TextDirection> textDirection{};
        StackFit fit = StackFit::loose;
        Clip clipBehavior = Clip::hardEdge;
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(Stack)
};

// Shows only the child at `index` (none for an absent index or one outside the children), sized
// like a stack of all of them.
class IndexedStack final : public MultiChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<int> index = 0;
        AlignmentGeometry alignment = AlignmentDirectional::topStart();
        std::optional<TextDirection> textDirection{};
        StackFit sizing = StackFit::loose;
        Clip clipBehavior = Clip::hardEdge;
        std::vector<ViewPtr> children{};
    };
    TK_MULTI_CHILD_VIEW(IndexedStack)
};

// Places a child of a Stack by its edges and size. Values that are not finite are reported and
// count as absent.
class Positioned final : public ParentDataView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<double> left{};
        std::optional<double> top{};
        std::optional<double> right{};
        std::optional<double> bottom{};
        std::optional<double> width{};
        std::optional<double> height{};
        ViewPtr child{};
    };
    TK_VIEW_CLASS(Positioned)
    TK_VIEW_FACTORY(Positioned)
    explicit Positioned(Props props);
    // Fills the stack (all four edges at 0).
    static ViewPtr fill(ViewPtr child, KeyPtr key = {});

    ApplyResult applyParentData(ParentData* data) const override;
    QString expectedParent() const override;

private:
    StackParentData m_data;
};

} // namespace tk

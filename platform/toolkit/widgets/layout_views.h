/*
 * Declares views that hold a Props value and hand it to a render box. TK_SINGLE_CHILD_VIEW writes
 * the shared part of each class: a constructor that passes the key to the base before moving the
 * properties into m_props, the accessors, and the declarations of the create and update hooks
 * defined in the source file. The macro needs a nested Props with key and child members declared
 * before it. It ends in a public section, so members written after it, such as the SizedBox
 * helpers, are public.
 */
#pragma once

// The single-child layout views: each configures one render box of the same name (see
// toolkit/rendering for the layout rules).

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/box_constraints.h"
#include "toolkit/foundation/edge_insets.h"
#include "toolkit/painting/paint.h"
#include "toolkit/rendering/constrained_boxes.h"
#include "toolkit/rendering/fitted_box.h"
#include "toolkit/widgets/render_object_view.h"

#include <optional>

namespace tk {

// A forward declaration is enough because CustomSingleChildLayout::Props holds the delegate
// through a shared_ptr, which accepts an incomplete type.
class SingleChildLayoutDelegate;

// Declares the parts every single-child view has: its properties, class identity, child and
// render-object hooks.
#define TK_SINGLE_CHILD_VIEW(Name)                                                                 \
    TK_VIEW_CLASS(Name)                                                                            \
    TK_VIEW_FACTORY(Name)                                                                          \
    explicit Name(Props props)                                                                     \
        : SingleChildRenderObjectView(props.key)                                                   \
        , m_props(std::move(props))                                                                \
    {}                                                                                             \
    const Props& props() const                                                                     \
    {                                                                                              \
        return m_props;                                                                            \
    }                                                                                              \
    const ViewPtr& child() const override                                                          \
    {                                                                                              \
        return m_props.child;                                                                      \
    }                                                                                              \
    std::unique_ptr<RenderObject> createRenderObject(BuildContext& context) const override;        \
    void updateRenderObject(BuildContext& context, RenderObject& renderObject) const override;     \
                                                                                                   \
private:                                                                                           \
    Props m_props;                                                                                 \
                                                                                                   \
public:

class Padding final : public SingleChildRenderObjectView {
public:
    // Props is a plain aggregate, filled with designated initialisers. Those must follow the order
    // of declaration, so moving a member breaks callers that name both it and its neighbours. The
    // same holds for the other Props below.
    struct Props {
        KeyPtr key{};
        // Padding that is directional makes the view depend on the surrounding Directionality;
        // other padding does not.
        EdgeInsetsGeometry padding{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Padding)
};

class Align final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // An alignment with a start component other than 0 is resolved with the surrounding text
        // direction, so such a view also depends on Directionality.
        AlignmentGeometry alignment = Alignment::center();
        // An absent factor reaches the box as an empty optional, which is not the same as a factor
        // of 0.
        std::optional<double> widthFactor{};
        std::optional<double> heightFactor{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Align)
};

// The counterpart of Align without an alignment to choose: it configures the same kind of box and
// leaves the alignment as the box has it.
class Center final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<double> widthFactor{};
        std::optional<double> heightFactor{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Center)
};

class ConstrainedBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Handed to the box as additional constraints, so they work together with what the parent
        // imposes and do not replace it.
        BoxConstraints constraints{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ConstrainedBox)
};

// A box of a fixed width and/or height; an absent side follows the child.
class SizedBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Absent and 0 differ: an absent side is left open, while 0 fixes it at nothing. Infinity
        // is accepted as well, and expand() relies on it.
        std::optional<double> width{};
        std::optional<double> height{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(SizedBox)

    // As big as the parent allows.
    static ViewPtr expand(ViewPtr child = {}, KeyPtr key = {});
    // Zero by zero.
    static ViewPtr shrink(ViewPtr child = {}, KeyPtr key = {});
    // A box with equal sides; an absent dimension leaves both of them open.
    static ViewPtr square(std::optional<double> dimension, ViewPtr child = {}, KeyPtr key = {});
};

class LimitedBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Infinity, the default on both sides, means no limit, so a LimitedBox with neither side
        // set limits nothing.
        double maxWidth = kInfinity;
        double maxHeight = kInfinity;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(LimitedBox)
};

class FractionallySizedBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        AlignmentGeometry alignment = Alignment::center();
        std::optional<double> widthFactor{};
        std::optional<double> heightFactor{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(FractionallySizedBox)
};

class AspectRatio final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // The default of 1.0 asks for a square.
        double aspectRatio = 1.0;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(AspectRatio)
};

class FittedBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        BoxFit fit = BoxFit::contain;
        AlignmentGeometry alignment = Alignment::center();
        // With Clip::none, content larger than the box after fitting is painted past its edges.
        Clip clipBehavior = Clip::none;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(FittedBox)
};

class UnconstrainedBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        AlignmentGeometry alignment = Alignment::center();
        // The axis on which the child keeps the incoming constraints, if any.
        std::optional<Axis> constrainedAxis{};
        Clip clipBehavior = Clip::none;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(UnconstrainedBox)
};

// Gives the child bounds that may differ from those of the parent, so the child can be larger than
// this box; the alignment then decides which part of it sticks out.
class OverflowBox final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        AlignmentGeometry alignment = Alignment::center();
        // The four bounds are independent, and an absent one passes no override. A caller can free
        // the maximum height alone, for example, by setting maxHeight to infinity and leaving the
        // rest empty.
        std::optional<double> minWidth{};
        std::optional<double> maxWidth{};
        std::optional<double> minHeight{};
        std::optional<double> maxHeight{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(OverflowBox)
};

class IntrinsicWidth final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        std::optional<double> stepWidth{};
        std::optional<double> stepHeight{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(IntrinsicWidth)
};

// Unlike IntrinsicWidth it takes no step sizes, so its render box has nothing to update.
class IntrinsicHeight final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(IntrinsicHeight)
};

class Baseline final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        double baseline = 0;
        TextBaseline baselineType = TextBaseline::alphabetic;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Baseline)
};

class CustomSingleChildLayout final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Shared ownership lets successive views carry the same delegate, and the box is given the
        // current one on each update.
        std::shared_ptr<SingleChildLayoutDelegate> delegate{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(CustomSingleChildLayout)
};

} // namespace tk

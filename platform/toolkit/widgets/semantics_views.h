#pragma once

// Views that describe their subtree for assistive technology (rendering/semantics.h builds the
// tree): Semantics sets a label, hint, value and tri-state flags (an absent flag stays unset),
// may start a node of its own (container) and may hide what is below it (excludeSemantics);
// MergeSemantics makes its subtree one node; ExcludeSemantics hides its subtree.

#include "toolkit/rendering/semantics.h"
#include "toolkit/widgets/layout_views.h"

namespace tk {

class Semantics final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        SemanticsProperties properties{};
        bool container = false;
        bool excludeSemantics = false;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(Semantics)
};

class MergeSemantics final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        // Properties of the merged node itself (a button's flags), under what is below.
        SemanticsProperties properties{};
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(MergeSemantics)
};

class ExcludeSemantics final : public SingleChildRenderObjectView {
public:
    struct Props {
        KeyPtr key{};
        bool excluding = true;
        ViewPtr child{};
    };
    TK_SINGLE_CHILD_VIEW(ExcludeSemantics)
};

} // namespace tk

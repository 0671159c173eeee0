#pragma once

// The builders of the box elements: each sizes, places, constrains, paints behind or clips its
// one child through the toolkit view of the same name. Container, SizedBox, SizedBox.square and
// ConstrainedBox take lengths with units and build their view inside a length scope.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_SINGLE_CHILD_BUILDER(Name)                                                           \
    class Name final : public QuorlWidgetBuilder {                                                 \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_SINGLE_CHILD_BUILDER(QuorlContainerBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlPaddingBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlAlignBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlCenterBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlSizedBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlSizedBoxSquareBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlSizedBoxExpandBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlSizedBoxShrinkBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlConstrainedBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlLimitedBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlFractionallySizedBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlAspectRatioBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlFittedBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlUnconstrainedBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlOverflowBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlIntrinsicWidthBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlIntrinsicHeightBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlBaselineBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlColoredBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlDecoratedBoxBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlClipRRectBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlPlaceholderBuilder)
QUORL_SINGLE_CHILD_BUILDER(QuorlDividerBuilder)

// The box builder of the element name, or null when the name is no box element.
[[nodiscard]] QuorlElementBuilderRef makeBoxBuilder(const QString& name);

} // namespace quorl

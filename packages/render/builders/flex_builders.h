#pragma once

// The builders of the flex and stack elements. Row, Column, Flex, Wrap, Stack and IndexedStack
// build their child elements themselves, in source order, each "Repeat" replaced by its copies;
// Positioned, Expanded, Flexible and Spacer place one child in their parent's layout and so carry
// the parent-data marker (the pipeline never wraps their views).

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_MULTI_CHILD_BUILDER(Name)                                                            \
    class Name final : public QuorlMultiWidgetBuilder {                                            \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params,                                            \
                          const std::vector<QuorlElementRef>& children) const override;            \
    };

#define QUORL_PARENT_DATA_BUILDER(Name)                                                            \
    class Name final : public QuorlWidgetBuilder, public QuorlParentDataMixin {                    \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_MULTI_CHILD_BUILDER(QuorlRowBuilder)
QUORL_MULTI_CHILD_BUILDER(QuorlColumnBuilder)
QUORL_MULTI_CHILD_BUILDER(QuorlFlexBuilder)
QUORL_MULTI_CHILD_BUILDER(QuorlWrapBuilder)
QUORL_MULTI_CHILD_BUILDER(QuorlStackBuilder)
QUORL_MULTI_CHILD_BUILDER(QuorlIndexedStackBuilder)
QUORL_PARENT_DATA_BUILDER(QuorlPositionedBuilder)
QUORL_PARENT_DATA_BUILDER(QuorlExpandedBuilder)
QUORL_PARENT_DATA_BUILDER(QuorlFlexibleBuilder)
QUORL_PARENT_DATA_BUILDER(QuorlSpacerBuilder)

// The flex or stack builder of the element name, or null when the name is none of them.
[[nodiscard]] QuorlElementBuilderRef makeFlexBuilder(const QString& name);

} // namespace quorl

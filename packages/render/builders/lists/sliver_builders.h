#pragma once

// The builders of the slivers that go into a CustomScrollView next to the sliver lists and grids:
// an adapter for an ordinary view, padding, safe area, fill-remaining, visibility, offstage,
// opacity, pinned and persistent headers, a cross-axis limit, the two sliver groups and the
// collapsing app bar with its flexible space (an ordinary view, for the bar's "flexibleSpace").
//
// A single-child sliver whose child must be a sliver shows an ordinary child inside a
// SliverToBoxAdapter; one whose child must be an ordinary view shows a sliver child as a
// contained layout error (sliver_slots.h). Both are reported.

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_SLIVER_BUILDER(Name)                                                                 \
    class Name final : public QuorlWidgetBuilder, public QuorlSliverMixin {                        \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_SLIVER_BUILDER(QuorlSliverToBoxAdapterBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverPaddingBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverSafeAreaBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverFillRemainingBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverVisibilityBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverOffstageBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverOpacityBuilder)
QUORL_SLIVER_BUILDER(QuorlPinnedHeaderSliverBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverPersistentHeaderBuilder)
QUORL_SLIVER_BUILDER(QuorlSliverConstrainedBoxBuilder)

#undef QUORL_SLIVER_BUILDER

class QuorlSliverMainAxisGroupBuilder final : public QuorlMultiWidgetBuilder,
                                              public QuorlSliverMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlSliverCrossAxisGroupBuilder final : public QuorlMultiWidgetBuilder,
                                               public QuorlSliverMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

private:
    // One column: at most "crossAxisExtent" wide when the child element writes a number there,
    // else a share of the rest by the whole part of "crossAxisFlex" (1 when not a number). Read
    // as written: variables and expressions are not resolved.
    static tk::ViewPtr wrapColumn(const QuorlElementRef& element, tk::ViewPtr view);
};

class QuorlSliverAppBarBuilder final : public QuorlMultiWidgetBuilder, public QuorlSliverMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlFlexibleSpaceBarBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

// The sliver builder of the element name, or null when the name is none of these.
[[nodiscard]] QuorlElementBuilderRef makeSliverBuilder(const QString& name);

} // namespace quorl

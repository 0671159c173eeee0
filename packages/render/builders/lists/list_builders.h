#pragma once

// The builders of the scrolling lists and grids and of their sliver forms.
//
//   ListView, GridView                 children (a Repeat adds one item per copy)
//   ListView.builder, GridView.builder items made lazily from a macro template per index
//   SliverList, SliverGrid             one item per child element, as slivers
//   SliverList.builder, ...builder     lazy template items, as slivers
//
// A ListView.builder with "keepVisible" scrolls so that the item at that index shows whenever the
// index changes (keep_visible_list.h).

#include "render/builder_kinds.h"

namespace quorl {

#define QUORL_LIST_BUILDER(Name, ...)                                                              \
    class Name final : public QuorlMultiWidgetBuilder, public __VA_ARGS__ {                        \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params,                                            \
                          const std::vector<QuorlElementRef>& children) const override;            \
    };

QUORL_LIST_BUILDER(QuorlStaticListViewBuilder, QuorlViewportMixin)
QUORL_LIST_BUILDER(QuorlListViewBuilder, QuorlViewportMixin)
QUORL_LIST_BUILDER(QuorlGridViewBuilder, QuorlViewportMixin)
QUORL_LIST_BUILDER(QuorlGridViewBuilderBuilder, QuorlViewportMixin)
QUORL_LIST_BUILDER(QuorlSliverListBuilder, QuorlSliverMixin)
QUORL_LIST_BUILDER(QuorlSliverGridBuilder, QuorlSliverMixin)
QUORL_LIST_BUILDER(QuorlSliverListBuilderBuilder, QuorlSliverMixin)
QUORL_LIST_BUILDER(QuorlSliverGridBuilderBuilder, QuorlSliverMixin)

#undef QUORL_LIST_BUILDER

// The list builder of the element name, or null when the name is no list or grid element.
[[nodiscard]] QuorlElementBuilderRef makeListBuilder(const QString& name);

} // namespace quorl

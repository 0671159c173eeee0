#pragma once

// The builders of the general scrolling containers: a viewport of slivers (CustomScrollView), one
// child that scrolls (SingleChildScrollView), pages that snap (PageView), a scroll bar around a
// scroll view (Scrollbar), pull to refresh (RefreshIndicator) and pan and zoom (InteractiveViewer).
// None holds a controller of its own or binds a position to a variable: ScrollData observes
// positions.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlCustomScrollViewBuilder final : public QuorlMultiWidgetBuilder,
                                           public QuorlViewportMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

class QuorlPageViewBuilder final : public QuorlMultiWidgetBuilder, public QuorlViewportMixin {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

#define QUORL_SCROLL_BUILDER(Name)                                                                 \
    class Name final : public QuorlWidgetBuilder {                                                 \
    public:                                                                                        \
        tk::ViewPtr build(const QuorlParamsRef& params, const tk::ViewPtr& child) const override;  \
    };

QUORL_SCROLL_BUILDER(QuorlSingleChildScrollViewBuilder)
QUORL_SCROLL_BUILDER(QuorlScrollbarBuilder)
QUORL_SCROLL_BUILDER(QuorlRefreshIndicatorBuilder)
QUORL_SCROLL_BUILDER(QuorlInteractiveViewerBuilder)

#undef QUORL_SCROLL_BUILDER

// The scroll-view builder of the element name, or null when the name is no scroll view.
[[nodiscard]] QuorlElementBuilderRef makeScrollViewBuilder(const QString& name);

} // namespace quorl

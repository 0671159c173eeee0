#pragma once

// The QuorlScroll element: a focus-driven list or grid. Its items are its child elements, or
// copies of an "itemBuilder" template; "selectorBuilder", "separatorBuilder" and
// "underlayBuilder" templates draw the selector behind the focused item, a separator after each
// item and a layer under each. The `config` object sets the layout and motion; `onIndexChanged`
// and `onSelect` report the focus and selections.

#include "render/builder_kinds.h"

#include "scroll/scroll_config.h"

namespace quorl {

class QuorlScrollBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;

    // The readers of the `config` object and its parts; absent values take the defaults, and the
    // result is kept within the scroll engine's bounds (one warning line for each value moved).
    [[nodiscard]] static ScrollConfig parseScrollConfig(const QuorlParams& params);
    [[nodiscard]] static AnimationConfig parseAnimationConfig(const QuorlParams& params);
    [[nodiscard]] static ScrollGridDelegate parseScrollGridDelegate(const QuorlParams& params);
    [[nodiscard]] static QuorlScrollBehavior parseQuorlScrollBehavior(const QString& text);
};

} // namespace quorl

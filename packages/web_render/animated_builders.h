#pragma once

// The web builders of animated and transition elements: CSS transitions carry the animation in
// the browser, and style bindings feed them the new values.

#include "web_render/web_builder.h"

#include <optional>

namespace quorl {

class QuorlElement;
class WebNode;

// Appends a style binding of `property` to the parameter's variable, or to its expression when
// that reads a variable; a plain value adds nothing.
void reactiveStyle(WebNode& node, const QuorlElement& element, const QString& parameter,
                   const QString& property, const std::optional<QString>& coerce);

#define QUORL_WEB_WIDGET_BUILDER(ClassName)                                                        \
    class ClassName final : public WebWidgetBuilder {                                              \
    public:                                                                                        \
        using WebWidgetBuilder::WebWidgetBuilder;                                                  \
        QString className() const override { return QStringLiteral(#ClassName); }                  \
        WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override; \
    }

QUORL_WEB_WIDGET_BUILDER(AnimatedContainerWebBuilder);
QUORL_WEB_WIDGET_BUILDER(AnimatedOpacityWebBuilder);
QUORL_WEB_WIDGET_BUILDER(AnimatedDecoratedBoxWebBuilder);
QUORL_WEB_WIDGET_BUILDER(AnimatedPositionedWebBuilder);
// AnimatedSwitcher and AnimatedCrossFade.
QUORL_WEB_WIDGET_BUILDER(AnimatedEntranceWebBuilder);
QUORL_WEB_WIDGET_BUILDER(RotationTransitionWebBuilder);
QUORL_WEB_WIDGET_BUILDER(ScaleTransitionWebBuilder);
QUORL_WEB_WIDGET_BUILDER(SlideTransitionWebBuilder);
QUORL_WEB_WIDGET_BUILDER(AnimationWebBuilder);

#undef QUORL_WEB_WIDGET_BUILDER

} // namespace quorl

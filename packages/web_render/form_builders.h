#pragma once

// The web builders of text entry: native "input" and "textarea" fields with the look of Material
// text fields (a box with border ring, prefix and suffix texts, icon and floating label, and a
// row of helper, error and counter texts), the form field with its validation rules for the
// page's form runtime, the static iOS field look, and the "form" around fields.

#include "web_render/builder_declarations.h"
#include "web_render/web_node.h"

namespace quorl {

class TextFieldWebBuilder final : public WebWidgetBuilder {
public:
    using WebWidgetBuilder::WebWidgetBuilder;
    QString className() const override { return QStringLiteral("TextFieldWebBuilder"); }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override;
};

QUORL_DECLARE_WEB_WIDGET_BUILDER(TextFormFieldWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CupertinoTextFieldWebBuilder);
QUORL_DECLARE_WEB_MULTI_BUILDER(FormWebBuilder);

} // namespace quorl

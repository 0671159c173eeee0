#pragma once

// The web builders of text entry: native "input" and "textarea" fields with the look of Material
// text fields (a box with border ring, prefix and suffix texts, icon and floating label, and a
// row of helper, error and counter texts), the form field with its validation rules for the
// page's form runtime, the static iOS field look, and the "form" around fields.

#include "web_render/builder_declarations.h"
#include "web_render/web_node.h"

#include <memory>

namespace quorl {

// The input and what the field's box needs around it.
struct WebFieldParts {
    // The declarations of the field's outer box (padding, fill, limits, rings, radius, height).
    OrderedTextMap boxStyles;
    std::shared_ptr<QuorlElement> decoration;
    WebNode* input = nullptr;
    bool multiline = false;
};

class TextFieldWebBuilder final : public WebWidgetBuilder {
public:
    using WebWidgetBuilder::WebWidgetBuilder;
    QString className() const override { return QStringLiteral("TextFieldWebBuilder"); }
    WebNode* build(WebNodeArena& nodes, QuorlElement& element, WebNode* child) const override;

    // The input or textarea with its attributes, bindings and styles. A plain "TextField" without
    // a decoration is bare; a form field always gets its border.
    [[nodiscard]] static WebFieldParts buildInput(WebNodeArena& nodes, const QuorlElement& element,
                                                  bool plainField);
    // Wraps the input in its box, sub row and field wrapper as far as the element needs them.
    [[nodiscard]] static WebNode* assemble(WebNodeArena& nodes, const QuorlElement& element,
                                           WebFieldParts parts, WebNode* child,
                                           WebNode* errorNode = nullptr);
};

QUORL_DECLARE_WEB_WIDGET_BUILDER(TextFormFieldWebBuilder);
QUORL_DECLARE_WEB_WIDGET_BUILDER(CupertinoTextFieldWebBuilder);
QUORL_DECLARE_WEB_MULTI_BUILDER(FormWebBuilder);

} // namespace quorl

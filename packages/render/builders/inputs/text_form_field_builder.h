#pragma once

// "TextFormField": the text input of a "Form". It validates its text with the rules of its
// "validators" object (the shared rule catalogue), shows the first failing rule's message under
// the field, and when the form saves, writes its text into the form variable named by "name"
// (an empty text clears it to none). Bound to a variable through "value" like "TextField"; it
// has no name for the "input" API, no token or focus outputs, no submit on Enter and no key
// bindings.

#include "render/builder_kinds.h"

namespace quorl {

class QuorlTextFormFieldBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

} // namespace quorl

#pragma once

// "TextField": the markup's general text input. The builder picks one of three modes:
//
//   plain           the toolkit field alone (no binding, no name, nothing to seed)
//   own controller  the field owns its text, seeded from a literal "value" or "initialValue",
//                   inside a controlled field
//   bound           "value" is a variable or an expression: the text and the variable are kept
//                   equal; a controlled field sits in between when a control parameter asks for
//                   one
//
// The field is controlled when it has an "id" (its name for the "input" API), "submitOnEnter",
// declared "keys", or a "token", "tokenStart" or "focused" variable (text_field_state.h).

#include "render/builder_kinds.h"

#include <optional>

namespace quorl {

struct QuorlKeyBindings;

class QuorlTextFieldBuilder final : public QuorlMultiWidgetBuilder {
public:
    tk::ViewPtr build(const QuorlParamsRef& params,
                      const std::vector<QuorlElementRef>& children) const override;
};

// The bindings of the "keys" object: each name a shortcut (quotes around it dropped) mapped to a
// callback written in place, except "enabled"; nothing when no binding results.
[[nodiscard]] std::optional<QuorlKeyBindings> quorlKeyBindingsOf(const QuorlParams& params);

} // namespace quorl

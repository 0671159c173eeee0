#pragma once

// The parameters a text element shares with the toolkit's text field: style, decoration (with
// slot views from the element's children), keyboard, lines, caret, selection and the rest, read
// once per build into the field's props. "TextField" and "TextFormField" read them alike; the
// builders add the controller, the focus node and the change handlers.
//
// Engine thread only (decoration slots are built as views).

#include "toolkit/material/text_field.h"

#include <memory>
#include <vector>

namespace quorl {

class QuorlElement;
class QuorlParams;
using QuorlElementRef = std::shared_ptr<QuorlElement>;

struct QuorlTextFieldParams {
    tk::TextField::Props field;
    // "ignorePointers": the field takes no pointer input.
    bool ignorePointers = false;
    // "canRequestFocus" false: the field never takes the keyboard.
    bool canRequestFocus = true;
};

[[nodiscard]] QuorlTextFieldParams
quorlReadTextFieldParams(const QuorlParams& params, const std::vector<QuorlElementRef>& children);

// The field with the parameters that wrap it rather than configure it ("ignorePointers").
[[nodiscard]] tk::ViewPtr quorlWrapTextField(const QuorlTextFieldParams& params, tk::ViewPtr field);

} // namespace quorl

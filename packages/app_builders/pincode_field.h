#pragma once

// "APincodeField": a code of a fixed number of digits (a PIN, a one-time code) whose cells the
// project draws: the element's first macro child is the template of one cell, repeated `length`
// times, and one hidden text field takes the keyboard. Each cell instance reads three variables:
// "focused" (the hidden field has focus), "isCurrent" (the next digit goes here) and "value" (its
// digit, or empty).
//
// The code goes to the enclosing form: every change saves it under "name" (clears the field when
// it becomes empty), and a complete code submits the form once; the same complete code is
// submitted again only after it was incomplete in between. Only digits reach the code, at most
// `length` of them; `length` below 1 reads 6, above 32 reads 32.
//
// Engine thread only.

#include <memory>

namespace quorl {

class QuorlMultiWidgetBuilder;

[[nodiscard]] std::shared_ptr<QuorlMultiWidgetBuilder> makePincodeFieldBuilder();

// The code length a "length" parameter gives.
[[nodiscard]] int pincodeLength(long long requested);

} // namespace quorl

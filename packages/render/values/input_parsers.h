#pragma once

// Text field values: the input decoration (texts, styles, borders, icons, fill, and slot views
// taken from the field's children by `id`), input borders, keyboard types and validation rules.

#include "base/value.h"

#include "element_parser/markup/element.h"

#include <vector>

namespace tk {
struct InputBorder;
struct InputDecoration;
struct TextInputType;
} // namespace tk

namespace quorl {

class QuorlParams;
struct QuorlFieldValidators;

namespace QuorlValueParser {

// "collapsed" gives the collapsed decoration (hint, border, fill and colours only); anything
// else the full one. A child whose `id` names a slot ("label", "prefixIcon" ...) is built into
// that slot. Builds child views: call it while the field builds.
[[nodiscard]] tk::InputDecoration
parseInputDecoration(const QuorlParams& object, const std::vector<QuorlElementRef>& children);
// "outline" | "underline" with borderSide:, borderRadius: (and gapPadding:); anything else none.
[[nodiscard]] tk::InputBorder parseInputBorder(const QuorlParams& object);
// A keyboard name ("number", "emailAddress" ...) or "numberWithOptions" signed: vertical:
// (the key for the decimal point is `vertical`); anything else the text keyboard.
[[nodiscard]] tk::TextInputType parseTextInputType(const QuorlParams& object);
// The object's names in order: a catalogue validator becomes a rule with the positional values
// of its object as arguments; any other name is collected as unknown.
[[nodiscard]] QuorlFieldValidators parseValidators(const QuorlParams& object);

} // namespace QuorlValueParser
} // namespace quorl

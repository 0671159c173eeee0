#pragma once

// Small pieces the layout and box builders share.

#include "base/value.h"
#include "web_render/css_value_parser.h"
#include "web_render/element_read.h"
#include "web_render/web_node.h"

#include <QString>

#include <optional>

namespace quorl {

class QuorlElement;

namespace web_builders {

// A "div" with the styles and the child (none when absent); no fill flags.
[[nodiscard]] WebNode* divWith(WebNodeArena& nodes, OrderedTextMap styles, WebNode* child);

// numAt as a double, or none when the value is no number or not finite: an infinite size, factor
// or inset would print as a declaration the browser drops, so the property is left out instead.
[[nodiscard]] std::optional<double> finiteNumberAt(const QuorlElement& element, ParamKey key);

// finiteNumberAt on a stored value found already (null when absent).
[[nodiscard]] std::optional<double> finiteNumberOf(const Value* stored);

// `px` of the number when it is finite, else the empty text (nothing set).
[[nodiscard]] QString finitePx(const std::optional<double>& number);

// The text form of the parameter's value now, or the empty text when it is absent.
[[nodiscard]] QString textAt(const QuorlElement& element, ParamKey key);

// textAt on a stored value found already (null when absent).
[[nodiscard]] QString textOf(const Value* stored);

// A width or height as an author writes it: a text through sizeLength, anything else as a number
// in px (a text parsed as one). None when absent, unreadable, negative or not finite.
[[nodiscard]] std::optional<QString> authoredSize(const QuorlElement& element, ParamKey key);

// The colour a parameter gives through CssValueParser::color, or none.
[[nodiscard]] std::optional<QString> colourAt(const QuorlElement& element, const char16_t* name);

// colourAt on a stored value found already (null when absent).
[[nodiscard]] std::optional<QString> colourOf(const Value* stored);

// The stored parameter when it follows a variable or a reactive expression, else none.
[[nodiscard]] std::optional<Value> reactiveRaw(const QuorlElement& element, ParamKey key);

// A "click" event binding to a callback, a variable or an expression.
[[nodiscard]] Binding clickBinding(const Value& source);

// The (vertical, horizontal) flex keywords of the alignment parameter; an absent one counts as
// `fallback`.
[[nodiscard]] FlexAlignmentPair alignmentAt(const QuorlElement& element, const char16_t* fallback);

} // namespace web_builders
} // namespace quorl

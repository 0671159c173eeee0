#pragma once

// Text styles, strut styles and shadows from "#style"-like objects, plus the two additions of
// markup text: an outline around the glyphs (strokeWidth:, strokeColor:) and a text transform
// (textTransform: uppercase | lowercase) that a text view applies to its text.

#include "base/value.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tk {
struct StrutStyle;
struct TextShadow;
struct TextStyle;
} // namespace tk

namespace quorl {

class QuorlParams;

namespace QuorlValueParser {

// Always a style. With a positive strokeWidth: and no visible fill colour the style draws the
// outline only (a stroke foreground, no colour); otherwise it keeps the fill colour. A set
// fontWeight: also sets the "wght" axis for variable fonts.
[[nodiscard]] tk::TextStyle parseTextStyle(const QuorlParams& object);
// "disabled" | "fromTextStyle" textStyle: (the keys override the style), else the keys.
[[nodiscard]] tk::StrutStyle parseStrutStyle(const QuorlParams& object);
// The shadow objects among the positional values, in order.
[[nodiscard]] std::vector<tk::TextShadow> parseListShadow(const QuorlParams& object);
// color: (black), offset: (zero), blurRadius: (0).
[[nodiscard]] tk::TextShadow parseShadow(const QuorlParams& object);

// The outline layer drawn over a filled text: `style` with the object's stroke as foreground.
// Nothing when the object has no stroke or `style` already draws an outline only.
[[nodiscard]] std::optional<tk::TextStyle> textOutlineStyle(const QuorlParams& object,
                                                            const tk::TextStyle& style);

// "uppercase" and "lowercase" change the case (independent of the language); anything else,
// and no transform, leaves the text as it is.
[[nodiscard]] QString applyTextTransform(const QString& text,
                                         const std::optional<QString>& transform);
[[nodiscard]] std::function<QString(const QString&)> parseTextTransform(const QString& transform);

} // namespace QuorlValueParser
} // namespace quorl

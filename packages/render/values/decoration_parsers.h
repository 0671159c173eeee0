#pragma once

// Box decorations from "#decoration"-like objects: colour, border, corner radius, shadows,
// gradient, background blend mode and shape.

#include "base/value.h"
#include "toolkit/painting/decoration.h"

#include <memory>
#include <vector>

namespace tk {
class BoxBorder;
}

namespace quorl {

class QuorlParams;

namespace QuorlValueParser {

// color:, border:, borderRadius:, boxShadow:, gradient:, backgroundBlendMode: and shape:
// ("circle", else a rectangle). A bad entry leaves its part out; the reads report it.
[[nodiscard]] tk::DecorationPtr parseDecoration(const QuorlParams& object);
// The same side all round (no form, or "all"), "fromBorderSide" side:, "symmetric" vertical:
// horizontal:, "fromLTRB" top: right: bottom: left:, "directional" and "fromSTEB" top: start:
// end: bottom:. An absent side is no side.
[[nodiscard]] std::shared_ptr<const tk::BoxBorder> parseBoxBorder(const QuorlParams& object);
// color: (black), offset:, blurRadius: (0), spreadRadius: (0), blurStyle: (normal).
[[nodiscard]] tk::BoxShadow parseBoxShadow(const QuorlParams& object);
// The shadows of a list value, or the nested objects of an object (positional, then named);
// other items are skipped.
[[nodiscard]] std::vector<tk::BoxShadow> parseBoxShadowList(const Value& value);

} // namespace QuorlValueParser
} // namespace quorl

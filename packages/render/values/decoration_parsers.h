#pragma once

// Box decorations from parameter objects: colour, image, gradient, shadows, blend mode, shape,
// corner radius and border, where a border written with the "dashed" style (directly, or as the
// side of the "fromBorderSide" form) becomes a QuorlDashedDecoration around the rest. Also the
// parts no other parser owns: box borders, shadows, blur styles and box shapes.
//
// Unknown forms fall back to the "all" border, normal blur and rectangles; numbers and colours
// that do not coerce take their defaults and are reported by the reads. The one failure is a
// gradient whose stops are not numbers, passed on from the gradient parser.

#include "base/result.h"

#include "toolkit/painting/borders.h"
#include "toolkit/painting/decoration.h"

#include <QStringView>

#include <vector>

namespace quorl {

class QuorlParams;

namespace QuorlValueParser {

// A box decoration, or a QuorlDashedDecoration when its border is dashed.
[[nodiscard]] Result<tk::DecorationPtr> parseDecoration(const QuorlParams& object);
// "directional" | "fromLTRB" | "fromBorderSide" | "symmetric" | "fromSTEB", else one side on all
// four edges read from the object itself.
[[nodiscard]] std::shared_ptr<const tk::BoxBorder> parseBoxBorder(const QuorlParams& object);
[[nodiscard]] tk::BoxShadow parseBoxShadow(const QuorlParams& object);
// One shadow per positional parameter object; other positional values are skipped.
[[nodiscard]] std::vector<tk::BoxShadow> parseListBoxShadow(const QuorlParams& object);
// "solid" | "outer" | "inner", else normal.
[[nodiscard]] tk::BlurStyle parseBlurStyle(QStringView text);
// "circle", else rectangle.
[[nodiscard]] tk::BoxShape parseBoxShape(QStringView text);

} // namespace QuorlValueParser
} // namespace quorl

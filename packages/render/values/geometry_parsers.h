#pragma once

// Geometry values from parameter objects: insets, box constraints, sizes, offsets, radii and
// border radii, border sides, alignments, visual densities, locale lists and the tolerance of
// physics simulations.
//
// Most take a "#" object whose variant tag (positional 0) names the form ("all", "symmetric",
// "circular" ...); an unknown tag falls back to a fixed default and never fails. Values that do
// not coerce take their defaults and are reported by the reads (QuorlParams::get). Insets and
// constraints accept lengths with units, resolved against the caller's length scope.

#include "base/value.h"

#include <vector>

namespace tk {
struct AlignmentGeometry;
struct BorderRadius;
struct BorderSide;
struct BoxConstraints;
struct EdgeInsets;
struct Locale;
struct Offset;
struct Radius;
struct Size;
struct Tolerance;
struct VisualDensity;
} // namespace tk

namespace quorl {

class QuorlParams;
struct QuorlLengthScope;

namespace QuorlValueParser {

// "all" 16 | "symmetric" horizontal: vertical: | "only" left: top: right: bottom: |
// "fromLTRB" l t r b; any other tag gives zero insets. Sides may be lengths with units, resolved
// on the horizontal axis (a percentage of the parent's width, for top and bottom too); without a
// scope, or when they cannot be resolved, they count 0.
[[nodiscard]] tk::EdgeInsets parseEdgeInsets(const QuorlParams& object,
                                             const QuorlLengthScope* scope = nullptr);
// With a scope and no tag: minWidth, maxWidth, minHeight, maxHeight as lengths. Otherwise
// "tight" size:, "tightFor" width: height:, "tightForFinite", "loose" size:, "expand", or the
// four limits as numbers.
[[nodiscard]] tk::BoxConstraints parseBoxConstraints(const QuorlParams& object,
                                                     const QuorlLengthScope* scope = nullptr);
// "square" s | "fromWidth" w | "fromHeight" h | "fromRadius" r | "zero" | "infinite", else
// width: by height:.
[[nodiscard]] tk::Size parseSize(const QuorlParams& object);
// An object gives (x:, y:); the text "infinite" the infinite offset; anything else zero.
[[nodiscard]] tk::Offset parseOffset(const Value& value);
// "circular" r | "elliptical" x: y:, else zero.
[[nodiscard]] tk::Radius parseRadius(const QuorlParams& object);
// "circular" r | "all" radius: | "vertical" top: bottom: | "horizontal" left: right: |
// "only" topLeft: topRight: bottomLeft: bottomRight:, else zero. A corner is a radius object or
// a number (circular).
[[nodiscard]] tk::BorderRadius parseBorderRadius(const QuorlParams& object);
// color: (black), width: (1), style: ("none" or solid), strokeAlign: (-1, inside).
[[nodiscard]] tk::BorderSide parseBorderSide(const QuorlParams& object);
// An object (start: gives a directional alignment, else x: y:), one of the 15 alignment names,
// else center.
[[nodiscard]] tk::AlignmentGeometry parseAlignmentGeometry(const Value& value);
// "standard" | "comfortable" | "compact" | "adaptivePlatformDensity", else horizontal: vertical:.
[[nodiscard]] tk::VisualDensity parseVisualDensity(const QuorlParams& object);
// One locale per named value: the name is the language, the value (a text) the country.
[[nodiscard]] std::vector<tk::Locale> parseLocaleList(const QuorlParams& object);
// distance:, time: and velocity:, each 0.001 unless given.
[[nodiscard]] tk::Tolerance parseTolerance(const QuorlParams& object);

} // namespace QuorlValueParser
} // namespace quorl

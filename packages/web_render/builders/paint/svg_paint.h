#pragma once

// SvgPaint: how one shape element of a paint surface is filled and stroked, read from its
// `color`, `fill`, `stroke`, `strokeWidth`, `cap`, `join` and `draw` parameters. Strokes do not
// scale with the stretched surface ("non-scaling-stroke"), so stroke widths are screen pixels.
//
// Used on the compiling engine's thread.

#include <QString>

#include <optional>

namespace quorl {

class OrderedTextMap;
class QuorlElement;

struct SvgPaint {
    std::optional<QString> fill;
    std::optional<QString> stroke;
    double strokeWidth = 0;
    QString cap = QStringLiteral("butt");
    QString join = QStringLiteral("miter");
    // The drawn fraction of the stroke, 0 to 1.
    double draw = 1;

    // `color` is the fill when colorMeansFill, else the stroke; `fill` and `stroke` win.
    [[nodiscard]] static SvgPaint of(const QuorlElement& element, bool colorMeansFill = true);

    // The stroke width drawn: `strokeWidth` when positive, else 1 with a stroke colour, else 0.
    [[nodiscard]] double effectiveStrokeWidth() const;
    [[nodiscard]] bool hasStroke() const { return effectiveStrokeWidth() > 0; }

    // Sets "fill" (or "none") and, with a stroke, "stroke", "stroke-width", "vector-effect" and
    // the cap and join that are not the defaults. Present attributes keep their place.
    void applyTo(OrderedTextMap& attributes) const;
};

} // namespace quorl

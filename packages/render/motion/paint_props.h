#pragma once

// The paint parameters the drawing primitives share ("color", "fill", "stroke", "strokeWidth",
// "cap", "join", "gradientFrom"/"gradientTo"/"gradientAngle", "blur", "blendMode", "antiAlias",
// "draw"), read afresh at every paint and turned into the canvas's fill and stroke paints.
//
//   const QuorlPaintProps props = QuorlPaintProps::of(params, /*colorMeansFill=*/false);
//   if (auto stroke = props.strokePaint(box)) canvas.drawPath(path, *stroke);
//
// "color" fills a shape when colorMeansFill is true and strokes it otherwise; "fill" and
// "stroke" win over it. A gradient spans the component's box and wins over the fill colour.

#include "render/quorl_params.h"

#include "toolkit/foundation/geometry.h"
#include "toolkit/painting/paint.h"

#include <optional>

namespace quorl {

struct QuorlPaintProps {
    std::optional<tk::Color> fill;
    std::optional<tk::Color> stroke;
    double strokeWidth = 0;
    tk::StrokeCap cap = tk::StrokeCap::butt;
    tk::StrokeJoin join = tk::StrokeJoin::miter;
    std::optional<tk::Color> gradientFrom;
    std::optional<tk::Color> gradientTo;
    double gradientAngle = 0;
    double blur = 0;
    tk::BlendMode blendMode = tk::BlendMode::srcOver;
    bool antiAlias = true;
    // How much of the stroke is drawn, in [0, 1].
    double draw = 1;

    [[nodiscard]] static QuorlPaintProps of(const QuorlParams& params, bool colorMeansFill = true);

    // "strokeWidth" when above 0; else 1 with a stroke colour and 0 without.
    [[nodiscard]] double effectiveStrokeWidth() const;
    [[nodiscard]] bool hasStroke() const { return effectiveStrokeWidth() > 0; }
    [[nodiscard]] bool hasGradient() const { return gradientFrom && gradientTo; }
    // None when there is neither a fill colour nor a whole gradient.
    [[nodiscard]] std::optional<tk::Paint> fillPaint(const tk::Rect& box) const;
    // None without a stroke.
    [[nodiscard]] std::optional<tk::Paint> strokePaint(const tk::Rect& box) const;

private:
    [[nodiscard]] std::shared_ptr<const tk::Shader> shader(const tk::Rect& box) const;
    void addBlur(tk::Paint& paint) const;
};

// A linear gradient over the box from the alignment (-cos a, -sin a) to (cos a, sin a), where
// (-1, -1) is the top-left corner and (1, 1) the bottom-right one; `degrees` 0 runs left to right.
[[nodiscard]] tk::Shader quorlLinearGradient(const tk::Rect& box, tk::Color from, tk::Color to,
                                             double degrees);

} // namespace quorl

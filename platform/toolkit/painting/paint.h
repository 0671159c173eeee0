#pragma once

// How a shape is drawn: colour, fill or stroke, stroke geometry, blend mode, anti-aliasing and
// image filtering. A plain value, copied into each recorded draw operation.

#include "toolkit/foundation/color.h"

#include <QString>

namespace tk {

enum class PaintStyle { fill, stroke };
enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };
enum class FilterQuality { none, low, medium, high };

// How a box clips its content.
enum class Clip { none, hardEdge, antiAlias, antiAliasWithSaveLayer };

// Porter-Duff and separable/non-separable blend modes, in the order documents name them.
enum class BlendMode {
    clear,
    src,
    dst,
    srcOver,
    dstOver,
    srcIn,
    dstIn,
    srcOut,
    dstOut,
    srcATop,
    dstATop,
    xor_,
    plus,
    modulate,
    screen,
    overlay,
    darken,
    lighten,
    colorDodge,
    colorBurn,
    hardLight,
    softLight,
    difference,
    exclusion,
    multiply,
    hue,
    saturation,
    color,
    luminosity,
};

[[nodiscard]] QString blendModeName(BlendMode mode);

struct Paint {
    Color color = Color(0xFF000000);
    PaintStyle style = PaintStyle::fill;
    // Zero draws the thinnest line the device can show: one physical pixel.
    double strokeWidth = 0;
    StrokeCap strokeCap = StrokeCap::butt;
    StrokeJoin strokeJoin = StrokeJoin::miter;
    BlendMode blendMode = BlendMode::srcOver;
    bool antiAlias = true;
    FilterQuality filterQuality = FilterQuality::low;

    static Paint fill(Color c) { return Paint{.color = c}; }
    static Paint stroke(Color c, double width)
    {
        return Paint{.color = c, .style = PaintStyle::stroke, .strokeWidth = width};
    }

    // A short text for display-list dumps: "fill #ff2196f3", "stroke 2.00 #ff000000 round".
    QString describe() const;

    friend bool operator==(const Paint&, const Paint&) = default;
};

} // namespace tk

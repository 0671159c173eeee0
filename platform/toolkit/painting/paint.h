#pragma once

// How a shape is drawn: colour or shader, fill or stroke, stroke geometry, blend mode, colour
// filter, blur mask, anti-aliasing and image filtering. A plain value, copied into each recorded
// draw operation; shaders and filters are immutable and shared between copies.

#include "toolkit/foundation/color.h"

#include <QString>

#include <memory>
#include <optional>

namespace tk {

enum class PaintStyle { fill, stroke };
enum class StrokeCap { butt, round, square };
enum class StrokeJoin { miter, round, bevel };
enum class FilterQuality { none, low, medium, high };

// What a gradient or a blur shows beyond its edges: the edge colour, the pattern repeated, the
// pattern mirrored, or nothing.
enum class TileMode { clamp, repeated, mirror, decal };

// Which part of a blurred shape shows: all of it, the shape solid with the blur outside it, the
// blur outside the shape only, or the blur inside the shape only.
enum class BlurStyle { normal, solid, outer, inner };

[[nodiscard]] QString tileModeName(TileMode mode);
// "#aarrggbb", as dumps write colours.
[[nodiscard]] QString colorText(Color color);
[[nodiscard]] QString blurStyleName(BlurStyle style);

class ColorFilter;
class ImageFilter;
class Shader;

// A Gaussian blur of a shape's coverage (shadows). `sigma` is in logical pixels.
struct MaskFilter {
    BlurStyle style = BlurStyle::normal;
    double sigma = 0;
    // The blurred shape is animating (its blur, place or size changes from frame to frame): the
    // rasteriser may round them to fractions of a device pixel so frames share one mask.
    bool inMotion = false;

    friend bool operator==(const MaskFilter&, const MaskFilter&) = default;
};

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
    // Fills with the shader instead of the colour; the colour's alpha still applies.
    std::shared_ptr<const Shader> shader{};
    // Applied to every colour the paint produces (for save layers: to the layer's pixels).
    std::shared_ptr<const ColorFilter> colorFilter{};
    // For save layers: applied to the layer's pixels before they are composited.
    std::shared_ptr<const ImageFilter> imageFilter{};
    std::optional<MaskFilter> maskFilter{};

    static Paint fill(Color c) { return Paint{.color = c}; }
    static Paint stroke(Color c, double width)
    {
        return Paint{.color = c, .style = PaintStyle::stroke, .strokeWidth = width};
    }

    // A short text for display-list dumps: "fill #ff2196f3", "stroke 2.00 #ff000000 round".
    QString describe() const;

    // Shaders and filters compare by value.
    friend bool operator==(const Paint& a, const Paint& b);
};

} // namespace tk

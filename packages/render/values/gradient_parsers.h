#pragma once

// Paint values from parameter objects: gradients (linear, radial with an optional elliptical
// stretch, sweep), gradient rotations, tile modes, colour filters and rectangles, and the number
// and colour lists they share.
//
// Unknown kinds fall back (a white-to-black linear gradient, a red source-mode colour filter, the
// largest rectangle). The one failure is a number list holding something that is not a number:
// it is a type error that the calling builder receives as a Result.

#include "base/result.h"
#include "base/value.h"

#include "toolkit/foundation/alignment.h"
#include "toolkit/painting/gradient.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace tk {
class ColorFilter;
struct Rect;
enum class TileMode;
} // namespace tk

namespace quorl {

class QuorlParams;

// Stretches a radial gradient into an ellipse whose half-axes are radiusX times the box width
// and radiusY times its height. Immutable.
class QuorlEllipseGradientTransform final : public tk::GradientTransform {
public:
    QuorlEllipseGradientTransform(double radiusX, double radiusY, double radius,
                                  tk::AlignmentGeometry center)
        : m_radiusX(radiusX)
        , m_radiusY(radiusY)
        , m_radius(radius)
        , m_center(center)
    {}

    double radiusX() const { return m_radiusX; }
    double radiusY() const { return m_radiusY; }
    double radius() const { return m_radius; }
    const tk::AlignmentGeometry& center() const { return m_center; }

    // Scales about the gradient's centre; nothing (a circular gradient) when the gradient's
    // radius in pixels is not positive, as in an empty box.
    [[nodiscard]] std::optional<tk::Matrix4> transform(const tk::Rect& bounds,
                                                       tk::TextDirection direction) const override;
    [[nodiscard]] bool equals(const tk::GradientTransform& other) const override;
    [[nodiscard]] std::size_t hash() const;

private:
    double m_radiusX;
    double m_radiusY;
    double m_radius;
    tk::AlignmentGeometry m_center;
};

namespace QuorlValueParser {

// "linear" | "radial" | "sweep" with their keys; anything else a linear gradient from opaque
// white to opaque black. Fails only when `stops` holds something that is not a number.
[[nodiscard]] Result<tk::Gradient> parseGradient(const QuorlParams& object);
// A rotation by positional 1 (radians), whatever the kind in positional 0.
[[nodiscard]] std::shared_ptr<const tk::GradientRotation>
parseGradientTransform(const QuorlParams& object);
// "repeated" | "mirror" | "decal", else clamp.
[[nodiscard]] tk::TileMode parseTileMode(QStringView text);
// The positional values as written, each required to be a number.
[[nodiscard]] Result<std::vector<double>> parseDoubleList(const QuorlParams& object);
// One colour per positional value; one that is no colour is transparent (and reported).
[[nodiscard]] std::vector<tk::Color> parseColorsList(const QuorlParams& object);
// "mode" | "matrix" | "linearToSrgbGamma" | "srgbToLinearGamma" | "saturation", else red in
// source mode. A matrix that does not hold exactly 20 finite numbers gives no filter and is
// reported as a coercion of "matrix".
[[nodiscard]] Result<std::optional<tk::ColorFilter>> parseColorFilter(const QuorlParams& object);
// "fromLTRB" | "fromLTWH" | "fromCircle" | "fromCenter" | "fromPoints" | "zero", else the largest
// rectangle (-1e9 to 1e9 on both axes).
[[nodiscard]] tk::Rect parseRect(const QuorlParams& object);

} // namespace QuorlValueParser
} // namespace quorl

#pragma once

// Gradients as documents describe them: relative to the box they fill (alignments, a radius as a
// fraction of the box's shorter side), turned into a Shader for a concrete rectangle when
// painted. Linear (begin to end), radial (with an optional focal point and focal radius) and
// sweep (from a start to an end angle, clockwise), each with colours, optional stops, a tile
// mode and an optional gradient transform.
//
// Values, compared by value (transforms through equals()).

#include "toolkit/foundation/alignment.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/painting/shader.h"

#include <memory>
#include <numbers>
#include <optional>
#include <variant>
#include <vector>

namespace tk {

// Maps a gradient's own coordinates into the box it fills, given the box.
class GradientTransform {
public:
    virtual ~GradientTransform();
    // Nothing: no transform for this box.
    [[nodiscard]] virtual std::optional<Matrix4> transform(const Rect& bounds,
                                                           TextDirection direction) const = 0;
    [[nodiscard]] virtual bool equals(const GradientTransform& other) const = 0;
};

// Turns the gradient by `radians` (clockwise) about the centre of the box.
class GradientRotation final : public GradientTransform {
public:
    explicit GradientRotation(double radians)
        : m_radians(radians)
    {}
    double radians() const { return m_radians; }
    std::optional<Matrix4> transform(const Rect& bounds, TextDirection direction) const override;
    bool equals(const GradientTransform& other) const override;

private:
    double m_radians;
};

struct LinearGradient {
    AlignmentGeometry begin = Alignment::centerLeft();
    AlignmentGeometry end = Alignment::centerRight();
    std::vector<Color> colors{};
    std::vector<double> stops{};
    TileMode tileMode = TileMode::clamp;
    std::shared_ptr<const GradientTransform> transform{};

    friend bool operator==(const LinearGradient& a, const LinearGradient& b);
};

struct RadialGradient {
    AlignmentGeometry center = Alignment::center();
    // A fraction of the box's shorter side.
    double radius = 0.5;
    std::vector<Color> colors{};
    std::vector<double> stops{};
    TileMode tileMode = TileMode::clamp;
    std::optional<AlignmentGeometry> focal{};
    // A fraction of the box's shorter side.
    double focalRadius = 0;
    std::shared_ptr<const GradientTransform> transform{};

    friend bool operator==(const RadialGradient& a, const RadialGradient& b);
};

struct SweepGradient {
    AlignmentGeometry center = Alignment::center();
    double startAngle = 0;
    double endAngle = 2 * std::numbers::pi;
    std::vector<Color> colors{};
    std::vector<double> stops{};
    TileMode tileMode = TileMode::clamp;
    std::shared_ptr<const GradientTransform> transform{};

    friend bool operator==(const SweepGradient& a, const SweepGradient& b);
};

using Gradient = std::variant<LinearGradient, RadialGradient, SweepGradient>;

// The shader that fills `rect` with the gradient. Bad values (too few colours, stops out of
// order, NaN lengths) are repaired and described in `problems`.
[[nodiscard]] Shader createShader(const Gradient& gradient, const Rect& rect,
                                  TextDirection direction = TextDirection::ltr,
                                  QStringList* problems = nullptr);

} // namespace tk

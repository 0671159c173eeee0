#pragma once

// A gradient resolved to a paint's local coordinates, ready to fill: what a Paint's shader holds.
// Gradient views describe gradients relative to a box (gradient.h); painting resolves them into
// a Shader for the box's rectangle.
//
// The factories repair what documents can get wrong, so the rasteriser only sees sane values:
// colours and stops of equal length, stops non-decreasing within 0..1, finite geometry. Each
// repair is described in `problems` when the caller passes a list (the caller reports it).
// Immutable once made; shared between paints.

#include "toolkit/foundation/color.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/painting/paint.h"

#include <QString>
#include <QStringList>

#include <numbers>
#include <optional>
#include <vector>

namespace tk {

enum class ShaderKind { linearGradient, radialGradient, sweepGradient };

class Shader {
public:
    // From `from` (t = 0) to `to` (t = 1).
    [[nodiscard]] static Shader linear(Offset from, Offset to, std::vector<Color> colors,
                                       std::vector<double> stops = {},
                                       TileMode tileMode = TileMode::clamp,
                                       std::optional<Matrix4> transform = {},
                                       QStringList* problems = nullptr);
    // Circles from the focal circle (t = 0) to the circle of `radius` around `center` (t = 1);
    // without a focal point the focal circle is the centre.
    [[nodiscard]] static Shader radial(Offset center, double radius, std::vector<Color> colors,
                                       std::vector<double> stops = {},
                                       TileMode tileMode = TileMode::clamp,
                                       std::optional<Offset> focal = {}, double focalRadius = 0,
                                       std::optional<Matrix4> transform = {},
                                       QStringList* problems = nullptr);
    // Angles (radians, clockwise from the positive x axis) from `startAngle` (t = 0) to
    // `endAngle` (t = 1) around `center`.
    [[nodiscard]] static Shader sweep(Offset center, double startAngle, double endAngle,
                                      std::vector<Color> colors, std::vector<double> stops = {},
                                      TileMode tileMode = TileMode::clamp,
                                      std::optional<Matrix4> transform = {},
                                      QStringList* problems = nullptr);

    ShaderKind kind() const { return m_kind; }
    Offset from() const { return m_from; }
    Offset to() const { return m_to; }
    Offset center() const { return m_center; }
    double radius() const { return m_radius; }
    const std::optional<Offset>& focal() const { return m_focal; }
    double focalRadius() const { return m_focalRadius; }
    double startAngle() const { return m_startAngle; }
    double endAngle() const { return m_endAngle; }
    // At least one colour; stops have the colours' length.
    const std::vector<Color>& colors() const { return m_colors; }
    const std::vector<double>& stops() const { return m_stops; }
    TileMode tileMode() const { return m_tileMode; }
    // Maps the gradient's own coordinates to the paint's (applied to the geometry above).
    const std::optional<Matrix4>& transform() const { return m_transform; }

    // One colour, or colours that are all equal: the shader paints a flat colour.
    std::optional<Color> solidColor() const;
    // Whether every colour is opaque.
    bool isOpaque() const;
    // The colour at position t (0..1 after tiling), interpolated in premultiplied space.
    Color colorAt(double t) const;
    // Position t mapped into 0..1 by the tile mode; nothing for decal outside 0..1.
    std::optional<double> tiled(double t) const;

    // "linear 0.00,0.00 -> 100.00,0.00 [#ffff0000 0.00, #ff0000ff 1.00] clamp"
    QString describe() const;

    friend bool operator==(const Shader&, const Shader&) = default;

private:
    Shader() = default;
    void setColorsAndStops(std::vector<Color> colors, std::vector<double> stops,
                           QStringList* problems);

    ShaderKind m_kind = ShaderKind::linearGradient;
    Offset m_from, m_to, m_center;
    double m_radius = 0;
    std::optional<Offset> m_focal;
    double m_focalRadius = 0;
    double m_startAngle = 0;
    double m_endAngle = 2 * std::numbers::pi;
    std::vector<Color> m_colors;
    std::vector<double> m_stops;
    TileMode m_tileMode = TileMode::clamp;
    std::optional<Matrix4> m_transform;
};

} // namespace tk

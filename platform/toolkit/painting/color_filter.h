#pragma once

// Colour filters: a function applied to every colour a paint or a layer produces. Four kinds:
// a colour blended onto each pixel with a blend mode, a 4x5 colour matrix, and the two gamma
// conversions between sRGB and linear light. Immutable values; Paint shares them.
//
// The matrix works on unpremultiplied red, green, blue and alpha in 0..255: each output channel is
// a row's four factors times (R, G, B, A) plus the row's fifth entry. A matrix that does not hold
// exactly 20 finite numbers gives no filter at all (matrix() returns nothing and says why).

#include "toolkit/foundation/color.h"
#include "toolkit/painting/paint.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

class QImage;

namespace tk {

enum class ColorFilterKind { mode, matrix, linearToSrgbGamma, srgbToLinearGamma };

class ColorFilter {
public:
    [[nodiscard]] static ColorFilter mode(Color color, BlendMode blendMode);
    [[nodiscard]] static std::optional<ColorFilter> matrix(const std::vector<double>& values,
                                                           QStringList* problems = nullptr);
    [[nodiscard]] static ColorFilter linearToSrgbGamma();
    [[nodiscard]] static ColorFilter srgbToLinearGamma();
    // The matrix that changes saturation by `s` (0 grey, 1 unchanged), with the luminance
    // weights 0.213, 0.715 and 0.072.
    [[nodiscard]] static ColorFilter saturation(double s);
    [[nodiscard]] static std::array<double, 20> saturationMatrix(double s);

    ColorFilterKind kind() const { return m_kind; }
    Color color() const { return m_color; }
    BlendMode blendMode() const { return m_blendMode; }
    const std::array<double, 20>& values() const { return m_matrix; }

    // The filtered colour.
    [[nodiscard]] Color apply(Color color) const;
    // Filters premultiplied ARGB32 pixels in place (Format_ARGB32_Premultiplied).
    void applyTo(QImage& image) const;

    // "matrix [...]", "mode #ffff0000 srcIn", "linearToSrgbGamma"
    QString describe() const;

    friend bool operator==(const ColorFilter&, const ColorFilter&) = default;

private:
    ColorFilter() = default;

    ColorFilterKind m_kind = ColorFilterKind::mode;
    Color m_color;
    BlendMode m_blendMode = BlendMode::src;
    std::array<double, 20> m_matrix{};
};

} // namespace tk

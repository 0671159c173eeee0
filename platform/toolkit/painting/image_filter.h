#pragma once

// Image filters: functions of a layer's pixels, applied before the layer is composited (the
// ImageFiltered view) or to what lies behind a layer (BackdropFilter). A Gaussian blur with its
// edge mode, a colour filter, two filters composed (the inner one first), or a matrix: the
// layer's pixels sampled through a transform with a filter quality (the rasteriser does that
// when it composites the layer).
//
// Immutable values, shared by paints and display-list ops.

#include "toolkit/painting/color_filter.h"
#include "toolkit/foundation/matrix4.h"
#include "toolkit/painting/paint.h"

#include <QString>
#include <QStringList>

#include <memory>

class QImage;

namespace tk {

enum class ImageFilterKind { blur, color, compose, matrix };

class ImageFilter {
public:
    // Sigmas in logical pixels; NaN, infinite or negative sigmas count as 0 (noted in
    // `problems`).
    [[nodiscard]] static ImageFilter blur(double sigmaX, double sigmaY,
                                          TileMode tileMode = TileMode::clamp,
                                          QStringList* problems = nullptr);
    [[nodiscard]] static ImageFilter color(ColorFilter filter);
    // `inner` applies first, then `outer` to its result.
    [[nodiscard]] static ImageFilter compose(ImageFilter outer, ImageFilter inner);
    // The layer drawn through `transform` (in the layer's coordinates), its pixels sampled
    // nearest for FilterQuality::none and smoothly otherwise.
    [[nodiscard]] static ImageFilter matrix(const Matrix4& transform, FilterQuality quality);

    ImageFilterKind kind() const { return m_kind; }
    double sigmaX() const { return m_sigmaX; }
    double sigmaY() const { return m_sigmaY; }
    TileMode tileMode() const { return m_tileMode; }
    const std::shared_ptr<const ColorFilter>& colorFilter() const { return m_color; }
    // For composed filters: the one applied second and the one applied first.
    const std::shared_ptr<const ImageFilter>& outer() const { return m_outer; }
    const std::shared_ptr<const ImageFilter>& inner() const { return m_inner; }
    // For a matrix filter.
    const Matrix4& transform() const { return m_transform; }
    FilterQuality quality() const { return m_quality; }

    // How far the filter moves colour from where it was drawn, in logical pixels (three sigmas
    // of the largest blur): a layer's content bounds grow by it.
    double outset() const;
    // Whether the filter leaves pixels where they are (colour filters only).
    bool isColorOnly() const;

    // Filters premultiplied pixels in place; `scale` converts logical to device pixels.
    void applyTo(QImage& image, double scale) const;

    // "blur 2.00 2.00 decal", "compose(matrix [...], blur 4.00 4.00 clamp)"
    QString describe() const;

    friend bool operator==(const ImageFilter& a, const ImageFilter& b);

private:
    ImageFilter() = default;

    ImageFilterKind m_kind = ImageFilterKind::blur;
    double m_sigmaX = 0;
    double m_sigmaY = 0;
    TileMode m_tileMode = TileMode::clamp;
    std::shared_ptr<const ColorFilter> m_color;
    std::shared_ptr<const ImageFilter> m_outer;
    std::shared_ptr<const ImageFilter> m_inner;
    Matrix4 m_transform;
    FilterQuality m_quality = FilterQuality::low;
};

} // namespace tk

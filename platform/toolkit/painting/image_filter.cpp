/*
 * Builds image filters, applies them to pixels and answers what a layer needs to know about them.
 * The factories set a kind and the fields that go with it, and the other methods switch on that
 * kind. A composed filter holds two further filters, so measuring, applying, describing and
 * comparing recurse through them. Matrix filters leave the pixels alone here, as they act when the
 * layer is composited.
 */
#include "toolkit/painting/image_filter.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/painting/blur.h"

#include <QImage>

#include <cmath>

namespace tk {

namespace {

// Negative, infinite and NaN sigmas become 0, which means no blur along that axis. The repair
// happens even when the caller passes no list to report it in.
double usableSigma(double sigma, const char* axis, QStringList* problems)
{
    if (std::isfinite(sigma) && sigma >= 0)
        return sigma;
    if (problems)
        problems->append(QStringLiteral("a blur's %1 is %2; using 0")
                             .arg(QLatin1String(axis), dumpNumber(sigma)));
    return 0;
}

// Serves both colour filters and nested image filters; for the latter, *a == *b recurses into the
// composed parts.
template <class T>
bool sameFilterPart(const std::shared_ptr<const T>& a, const std::shared_ptr<const T>& b)
{
    if (a == b)
        return true;
    return a && b && *a == *b;
}

} // namespace

ImageFilter ImageFilter::blur(double sigmaX, double sigmaY, TileMode tileMode,
                              QStringList* problems)
{
    ImageFilter f;
    f.m_kind = ImageFilterKind::blur;
    f.m_sigmaX = usableSigma(sigmaX, "sigmaX", problems);
    f.m_sigmaY = usableSigma(sigmaY, "sigmaY", problems);
    f.m_tileMode = tileMode;
    return f;
}

ImageFilter ImageFilter::color(ColorFilter filter)
{
    ImageFilter f;
    f.m_kind = ImageFilterKind::color;
    f.m_color = std::make_shared<const ColorFilter>(std::move(filter));
    return f;
}

// The parts are held as pointers to const, so copies of a composed filter can share them.
ImageFilter ImageFilter::compose(ImageFilter outer, ImageFilter inner)
{
    ImageFilter f;
    f.m_kind = ImageFilterKind::compose;
    f.m_outer = std::make_shared<const ImageFilter>(std::move(outer));
    f.m_inner = std::make_shared<const ImageFilter>(std::move(inner));
    return f;
}

ImageFilter ImageFilter::matrix(const Matrix4& transform, FilterQuality quality)
{
    ImageFilter f;
    f.m_kind = ImageFilterKind::matrix;
    f.m_transform = transform;
    f.m_quality = quality;
    return f;
}

// How far the filter can spread colour beyond its input, in the same unit as the sigmas. A blur
// reaches about three sigmas, so 4 and 6 give 18 on every side if the cap is not lower. Composed
// filters add up because the outer one spreads what the inner one has already spread.
double ImageFilter::outset() const
{
    switch (m_kind) {
    case ImageFilterKind::blur:
        return 3 * std::min(std::max(m_sigmaX, m_sigmaY), kMaxBlurSigma);
    case ImageFilterKind::color:
        return 0;
    case ImageFilterKind::compose:
        return m_outer->outset() + m_inner->outset();
    case ImageFilterKind::matrix:
        return 0; // the layer's bounds move with the transform instead
    }
    return 0;
}

// True when each result pixel depends only on the pixel in the same place. A blur with both sigmas
// at 0 qualifies, and a composition only if both parts do.
bool ImageFilter::isColorOnly() const
{
    switch (m_kind) {
    case ImageFilterKind::blur:
        return m_sigmaX <= 0 && m_sigmaY <= 0;
    case ImageFilterKind::color:
        return true;
    case ImageFilterKind::compose:
        return m_outer->isColorOnly() && m_inner->isColorOnly();
    case ImageFilterKind::matrix:
        return false;
    }
    return false;
}

void ImageFilter::applyTo(QImage& image, double scale) const
{
    switch (m_kind) {
    case ImageFilterKind::blur:
        // `scale` converts the sigmas to the image's own pixels: a sigma of 2 at scale 1.5 blurs
        // by 3.
        gaussianBlur(image, m_sigmaX * scale, m_sigmaY * scale, m_tileMode);
        return;
    case ImageFilterKind::color:
        m_color->applyTo(image);
        return;
    case ImageFilterKind::compose:
        // The inner filter runs first and the outer one works on its result; swapping them can
        // change the picture.
        m_inner->applyTo(image, scale);
        m_outer->applyTo(image, scale);
        return;
    case ImageFilterKind::matrix:
        return; // moves pixels to other places: done where the layer is composited
    }
}

QString ImageFilter::describe() const
{
    switch (m_kind) {
    case ImageFilterKind::blur:
        return u"blur " + dumpNumber(m_sigmaX) + u' ' + dumpNumber(m_sigmaY) + u' ' +
               tileModeName(m_tileMode);
    case ImageFilterKind::color:
        return m_color->describe();
    case ImageFilterKind::compose:
        return u"compose(" + m_outer->describe() + u", " + m_inner->describe() + u')';
    case ImageFilterKind::matrix: {
        QStringList entries;
        for (double v : m_transform.storage())
            entries << dumpNumber(v);
        // Indexed by the enum's integer value, so the names must stay in the order of
        // FilterQuality and cover each of its values.
        static const char* const qualities[] = {"none", "low", "medium", "high"};
        return u"matrix [" + entries.join(u',') + u"] " +
               QLatin1String(qualities[int(m_quality)]);
    }
    }
    return {};
}

// Compares the fields of every kind without switching. Those a factory does not set start out
// alike in each filter, so they do not upset the result.
bool operator==(const ImageFilter& a, const ImageFilter& b)
{
    return a.m_kind == b.m_kind && a.m_sigmaX == b.m_sigmaX && a.m_sigmaY == b.m_sigmaY &&
           a.m_tileMode == b.m_tileMode && sameFilterPart(a.m_color, b.m_color) &&
           sameFilterPart(a.m_outer, b.m_outer) && sameFilterPart(a.m_inner, b.m_inner) &&
           a.m_transform == b.m_transform && a.m_quality == b.m_quality;
}

} // namespace tk

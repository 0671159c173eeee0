/*
 * Blends premultiplied pixels, in integers for modulate and in floating point for the
 * non-separable modes. blendImage walks the overlap of two images, applies opacity to each source
 * pixel and passes it to blendPixel, which holds no state. Outside modulate, blendPixel divides
 * out alpha, gets the mixed colour from nonSeparable and weights it by both alphas.
 */
#include "toolkit/painting/blend.h"

#include "toolkit/foundation/safe_clamp.h"

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

struct Rgb {
    double r, g, b;
};

// The weights sum to 1, so adding d to every channel raises the result by d; setLum relies on
// this.
double lum(Rgb c)
{
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// Pulls out-of-range channels towards the luminosity, which stays unchanged. {1.2, 0.5, 0.5} has l
// = 0.71, so k = 0.29 / 0.49 and the result is about {1, 0.586, 0.586}.
Rgb clipColor(Rgb c)
{
    const double l = lum(c);
    const double n = std::min({c.r, c.g, c.b});
    const double x = std::max({c.r, c.g, c.b});
    auto scale = [&c, l](double k) {
        return Rgb{l + (c.r - l) * k, l + (c.g - l) * k, l + (c.b - l) * k};
    };
    // The second test avoids dividing by zero when all channels are equal.
    if (n < 0 && l - n > 0)
        c = scale(l / (l - n));
    if (x > 1 && x - l > 0)
        c = scale((1 - l) / (x - l));
    return c;
}

Rgb setLum(Rgb c, double l)
{
    const double d = l - lum(c);
    return clipColor({c.r + d, c.g + d, c.b + d});
}

double sat(Rgb c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

Rgb setSat(Rgb c, double s)
{
    // Sorting pointers rather than values lets the writes below land in the right channels of c.
    double* channels[3] = {&c.r, &c.g, &c.b};
    std::sort(channels, channels + 3, [](const double* a, const double* b) { return *a < *b; });
    double& cmin = *channels[0];
    double& cmid = *channels[1];
    double& cmax = *channels[2];
    if (cmax > cmin) {
        // cmid needs the old cmin and cmax, so it is set first. {0.2, 0.6, 1.0} with s = 0.4
        // becomes {0, 0.2, 0.4}.
        cmid = (cmid - cmin) * s / (cmax - cmin);
        cmax = s;
    } else {
        cmid = 0;
        cmax = 0;
    }
    cmin = 0;
    return c;
}

// The blended colour B(Cb, Cs) of the non-separable modes, unpremultiplied in 0..1.
Rgb nonSeparable(Rgb backdrop, Rgb source, BlendMode mode)
{
    switch (mode) {
    case BlendMode::hue:
        // Saturation goes first because setSat changes the luminosity, which setLum then restores.
        return setLum(setSat(source, sat(backdrop)), lum(backdrop));
    case BlendMode::saturation:
        return setLum(setSat(backdrop, sat(source)), lum(backdrop));
    case BlendMode::color:
        return setLum(source, lum(backdrop));
    case BlendMode::luminosity:
        return setLum(backdrop, lum(source));
    default:
        // With the source returned unchanged, blendPixel reduces to plain source-over.
        return source;
    }
}

int toByte(double v)
{
    return int(std::lround(safeClamp(v, 0.0, 1.0) * 255));
}

} // namespace

bool needsBlendKernel(BlendMode mode)
{
    switch (mode) {
    case BlendMode::modulate:
    case BlendMode::hue:
    case BlendMode::saturation:
    case BlendMode::color:
    case BlendMode::luminosity:
        return true;
    default:
        return false;
    }
}

quint32 blendPixel(quint32 source, quint32 destination, BlendMode mode)
{
    // Handled before the transparent-source return below: here a transparent source clears the
    // destination.
    if (mode == BlendMode::modulate) {
        // Every channel, alpha included, multiplied: premultiplied in, premultiplied out.
        auto mul = [](int a, int b) { return (a * b + 127) / 255; };
        return qRgba(mul(qRed(source), qRed(destination)), mul(qGreen(source), qGreen(destination)),
                     mul(qBlue(source), qBlue(destination)),
                     mul(qAlpha(source), qAlpha(destination)));
    }
    const double as = qAlpha(source) / 255.0;
    const double ab = qAlpha(destination) / 255.0;
    // Also keeps the divisions by as below from dividing by zero.
    if (as <= 0)
        return destination;
    const Rgb cs{qRed(source) / 255.0, qGreen(source) / 255.0, qBlue(source) / 255.0};
    const Rgb cb{qRed(destination) / 255.0, qGreen(destination) / 255.0,
                 qBlue(destination) / 255.0};
    // Unpremultiplied inputs of the blend function.
    const Rgb us{cs.r / as, cs.g / as, cs.b / as};
    // Black is harmless for an empty backdrop, since ab = 0 cancels the blended term.
    const Rgb ub = ab > 0 ? Rgb{cb.r / ab, cb.g / ab, cb.b / ab} : Rgb{0, 0, 0};
    const Rgb b = nonSeparable(ub, us, mode);
    // co = cs (1 - ab) + cb (1 - as) + as ab B(Cb, Cs); ao = as + ab (1 - as).
    const double ao = as + ab * (1 - as);
    auto out = [&](double s, double d, double blended) {
        return s * (1 - ab) + d * (1 - as) + as * ab * blended;
    };
    return qRgba(toByte(out(cs.r, cb.r, b.r)), toByte(out(cs.g, cb.g, b.g)),
                 toByte(out(cs.b, cb.b, b.b)), toByte(ao));
}

void blendImage(QImage& destination, QPoint at, const QImage& source, BlendMode mode,
                double opacity, const QImage* coverage)
{
    const QRect area = QRect(at, source.size()) & QRect(QPoint(0, 0), destination.size());
    // The negated test also rejects a NaN opacity.
    if (area.isEmpty() || !(opacity > 0))
        return;
    // Fixed point with 256 as full opacity: 0.5 gives 128, turning 255 into 127.
    const int alphaScale = int(std::lround(std::min(1.0, opacity) * 256));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* d = reinterpret_cast<quint32*>(destination.scanLine(y));
        const auto* s = reinterpret_cast<const quint32*>(source.constScanLine(y - at.y()));
        const uchar* cov = coverage ? coverage->constScanLine(y - at.y()) : nullptr;
        for (int x = area.left(); x <= area.right(); ++x) {
            quint32 px = s[x - at.x()];
            if (alphaScale < 256) {
                auto scale = [alphaScale](int c) { return (c * alphaScale) >> 8; };
                px = qRgba(scale(qRed(px)), scale(qGreen(px)), scale(qBlue(px)), scale(qAlpha(px)));
            }
            if (!cov) {
                d[x] = blendPixel(px, d[x], mode);
                continue;
            }
            const int c = cov[x - at.x()];
            // Leaves the destination alone and keeps full from dividing by zero.
            if (c == 0)
                continue;
            // The shape's full colour (its coverage taken out), blended, then mixed in by
            // coverage.
            auto full = [c](int v) { return std::min(255, (v * 255 + c / 2) / c); };
            // An opaque shape covering half a pixel has alpha 128 at c = 128, restored here to
            // 255, so coverage counts only once, in the mix.
            const quint32 whole =
                qRgba(full(qRed(px)), full(qGreen(px)), full(qBlue(px)), full(qAlpha(px)));
            const quint32 blended = blendPixel(whole, d[x], mode);
            auto mix = [c](int from, int to) { return (from * (255 - c) + to * c + 127) / 255; };
            d[x] = qRgba(mix(qRed(d[x]), qRed(blended)), mix(qGreen(d[x]), qGreen(blended)),
                         mix(qBlue(d[x]), qBlue(blended)), mix(qAlpha(d[x]), qAlpha(blended)));
        }
    }
}

} // namespace tk

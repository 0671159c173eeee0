/*
 * Applies a colour filter to one colour or, in place, to the pixels of an image. The factories set
 * the kind and the fields that kind reads, leaving the others at their defaults; apply() and
 * applyTo() then choose their path by the kind. Blending hands premultiplied pixels to blendImage
 * or QPainter. For an image, the matrix and gamma paths divide the colour channels by alpha, work
 * on those values and multiply by the resulting alpha again. The gamma tables and alpha
 * reciprocals are function statics, built at first use and only read afterwards.
 */
#include "toolkit/painting/color_filter.h"

#include "toolkit/foundation/safe_clamp.h"

#include "toolkit/foundation/dump_format.h"
#include "toolkit/painting/blend.h"
#include "toolkit/painting/qt_conversions.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tk {

namespace {

double linearToSrgb(double c)
{
    // The straight piece near zero meets the power curve at the threshold: 0.0031308 times 12.92
    // is about 0.04045, where srgbToLinear() switches pieces, so the two functions undo each
    // other.
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
}

double srgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

int byteOf(double v)
{
    // Clamping comes before rounding, so a matrix result of 300 becomes 255 and -20 becomes 0
    // instead of wrapping when stored in a byte.
    return int(std::lround(safeClamp(v, 0.0, 255.0)));
}

// A 256-entry table of a gamma curve on 0..255 channels.
struct GammaTable {
    explicit GammaTable(double (*curve)(double))
    {
        // Entry i holds the curve at i / 255, scaled back to a byte. For linear to sRGB, 128 is
        // 0.502, the curve gives 0.737 and the entry is 188; the opposite table takes 188 back to
        // 128.
        for (int i = 0; i < 256; ++i)
            values[std::size_t(i)] = std::uint8_t(byteOf(curve(i / 255.0) * 255));
    }
    std::array<std::uint8_t, 256> values{};
};

const GammaTable& tableFor(ColorFilterKind kind)
{
    static const GammaTable toSrgb(linearToSrgb);
    static const GammaTable toLinear(srgbToLinear);
    // Every kind other than linearToSrgbGamma gets the opposite table, so callers must have dealt
    // with mode and matrix before asking.
    return kind == ColorFilterKind::linearToSrgbGamma ? toSrgb : toLinear;
}

// Unpremultiplied components of a premultiplied pixel.
void unpremultiply(quint32 px, int& r, int& g, int& b, int& a)
{
    a = qAlpha(px);
    if (a == 0) {
        r = g = b = 0;
        return;
    }
    // Adding a / 2 rounds to nearest: red 64 at alpha 128 gives (16320 + 64) / 128 = 128. The cap
    // covers a channel larger than its alpha, which would otherwise exceed 255.
    r = std::min(255, (qRed(px) * 255 + a / 2) / a);
    g = std::min(255, (qGreen(px) * 255 + a / 2) / a);
    b = std::min(255, (qBlue(px) * 255 + a / 2) / a);
}

quint32 premultiplied(int r, int g, int b, int a)
{
    // Channels must already be in 0..255, since qRgba keeps just the low eight bits of each. Red
    // 128 at alpha 128 gives (16384 + 127) / 255 = 64.
    return qRgba((r * a + 127) / 255, (g * a + 127) / 255, (b * a + 127) / 255, a);
}

} // namespace

ColorFilter ColorFilter::mode(Color color, BlendMode blendMode)
{
    ColorFilter f;
    f.m_kind = ColorFilterKind::mode;
    f.m_color = color;
    f.m_blendMode = blendMode;
    return f;
}

std::optional<ColorFilter> ColorFilter::matrix(const std::vector<double>& values,
                                               QStringList* problems)
{
    if (values.size() != 20) {
        if (problems)
            problems->append(QStringLiteral("a colour matrix needs 20 numbers, not %1; no "
                                            "filter is applied")
                                 .arg(values.size()));
        return std::nullopt;
    }
    ColorFilter f;
    f.m_kind = ColorFilterKind::matrix;
    // Stops at the first non-finite entry, so at most one problem is noted and the half-filled
    // filter is dropped.
    for (std::size_t i = 0; i < 20; ++i) {
        if (!std::isfinite(values[i])) {
            if (problems)
                problems->append(QStringLiteral("a colour matrix holds a number that is not "
                                                "finite; no filter is applied"));
            return std::nullopt;
        }
        f.m_matrix[i] = values[i];
    }
    return f;
}

ColorFilter ColorFilter::linearToSrgbGamma()
{
    ColorFilter f;
    f.m_kind = ColorFilterKind::linearToSrgbGamma;
    return f;
}

ColorFilter ColorFilter::srgbToLinearGamma()
{
    ColorFilter f;
    f.m_kind = ColorFilterKind::srgbToLinearGamma;
    return f;
}

std::array<double, 20> ColorFilter::saturationMatrix(double s)
{
    const double t = 1 - s;
    // The factors of each colour row add up to t + s = 1, so greys stay as they are. At s = 0 the
    // three rows are alike and pure red 255 becomes 54 in each channel (255 * 0.213). Above 1, t
    // is negative and the channels move apart; the clamps in the filtering code catch the
    // overshoot.
    return {0.213 * t + s,
            0.715 * t,
            0.072 * t,
            0,
            0, //
            0.213 * t,
            0.715 * t + s,
            0.072 * t,
            0,
            0, //
            0.213 * t,
            0.715 * t,
            0.072 * t + s,
            0,
            0, //
            0,
            0,
            0,
            1,
            0};
}

ColorFilter ColorFilter::saturation(double s)
{
    ColorFilter f;
    f.m_kind = ColorFilterKind::matrix;
    f.m_matrix = saturationMatrix(std::isfinite(s) ? s : 1.0);
    return f;
}

Color ColorFilter::apply(Color c) const
{
    switch (m_kind) {
    case ColorFilterKind::mode: {
        const quint32 source =
            premultiplied(m_color.red(), m_color.green(), m_color.blue(), m_color.alpha());
        const quint32 destination = premultiplied(c.red(), c.green(), c.blue(), c.alpha());
        // One-pixel images send the colour through the same choice of blendImage or QPainter as
        // applyTo(). The painter is destroyed at the end of its block, before the pixel is read,
        // and that pixel is premultiplied, hence the conversion back.
        QImage dst(1, 1, QImage::Format_ARGB32_Premultiplied);
        dst.setPixel(0, 0, destination);
        QImage src(1, 1, QImage::Format_ARGB32_Premultiplied);
        src.setPixel(0, 0, source);
        if (needsBlendKernel(m_blendMode)) {
            blendImage(dst, {0, 0}, src, m_blendMode);
        } else {
            QPainter p(&dst);
            p.setCompositionMode(compositionMode(m_blendMode));
            p.drawImage(0, 0, src);
        }
        int r, g, b, a;
        unpremultiply(dst.pixel(0, 0), r, g, b, a);
        return Color::fromARGB(a, r, g, b);
    }
    case ColorFilterKind::matrix: {
        const double in[4] = {double(c.red()), double(c.green()), double(c.blue()),
                              double(c.alpha())};
        double out[4];
        for (int row = 0; row < 4; ++row) {
            // A row takes five entries, so the green row starts at entry 5. A red row of -1, 0, 0,
            // 0, 255 turns red 200 into 55.
            const double* m = &m_matrix[std::size_t(row * 5)];
            out[row] = m[0] * in[0] + m[1] * in[1] + m[2] * in[2] + m[3] * in[3] + m[4];
        }
        return Color::fromARGB(byteOf(out[3]), byteOf(out[0]), byteOf(out[1]), byteOf(out[2]));
    }
    case ColorFilterKind::linearToSrgbGamma:
    case ColorFilterKind::srgbToLinearGamma: {
        const GammaTable& table = tableFor(m_kind);
        return Color::fromARGB(c.alpha(), table.values[std::size_t(c.red())],
                               table.values[std::size_t(c.green())],
                               table.values[std::size_t(c.blue())]);
    }
    }
    return c;
}

void ColorFilter::applyTo(QImage& image) const
{
    if (image.isNull())
        return;
    if (m_kind == ColorFilterKind::mode) {
        // The filter colour is the source, each pixel the destination.
        QImage color(image.size(), QImage::Format_ARGB32_Premultiplied);
        color.fill(QColor::fromRgba(m_color.value()));
        if (needsBlendKernel(m_blendMode)) {
            blendImage(image, {0, 0}, color, m_blendMode);
        } else {
            QPainter p(&image);
            p.setCompositionMode(compositionMode(m_blendMode));
            p.drawImage(0, 0, color);
        }
        return;
    }
    if (m_kind != ColorFilterKind::matrix) {
        const GammaTable& table = tableFor(m_kind);
        for (int y = 0; y < image.height(); ++y) {
            // The writable scanLine() detaches the image, so other QImage copies sharing its data
            // keep their pixels.
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                int r, g, b, a;
                unpremultiply(line[x], r, g, b, a);
                if (a == 0)
                    continue;
                line[x] = premultiplied(table.values[std::size_t(r)], table.values[std::size_t(g)],
                                        table.values[std::size_t(b)], a);
            }
        }
        return;
    }
    // The matrix in floats; premultiplied channels are divided by alpha through a table.
    float m[20];
    for (int i = 0; i < 20; ++i)
        m[i] = float(m_matrix[std::size_t(i)]);
    // Entry 0 stays 0, so a transparent pixel counts as black without a division by zero. It still
    // goes through the matrix, because the alpha row's fifth entry can make it visible.
    static const std::array<float, 256> inverse = [] {
        std::array<float, 256> t{};
        for (int a = 1; a < 256; ++a)
            t[std::size_t(a)] = 255.0f / float(a);
        return t;
    }();
    auto clampByte = [](float v) { return v <= 0 ? 0 : v >= 255 ? 255 : int(v + 0.5f); };
    auto filtered = [&](quint32 px) -> quint32 {
        const int a = qAlpha(px);
        const float k = inverse[std::size_t(a)];
        const float r = std::min(255.0f, float(qRed(px)) * k);
        const float g = std::min(255.0f, float(qGreen(px)) * k);
        const float b = std::min(255.0f, float(qBlue(px)) * k);
        const float fa = float(a);
        // Alpha is worked out first: when it rounds to 0 the premultiplied pixel is 0 whatever the
        // colour rows give, and they can be skipped.
        const int outA = clampByte(m[15] * r + m[16] * g + m[17] * b + m[18] * fa + m[19]);
        if (outA == 0)
            return 0;
        const int outR = clampByte(m[0] * r + m[1] * g + m[2] * b + m[3] * fa + m[4]);
        const int outG = clampByte(m[5] * r + m[6] * g + m[7] * b + m[8] * fa + m[9]);
        const int outB = clampByte(m[10] * r + m[11] * g + m[12] * b + m[13] * fa + m[14]);
        return premultiplied(outR, outG, outB, outA);
    };
    // Filtered images are mostly runs and repeats of a few colours (flat fills, blurred
    // backdrops), so results are remembered by pixel value in a small direct-mapped table; a
    // small image is filtered directly rather than paying for the table.
    constexpr int kMemoBits = 10;
    // The limit is 4096 pixels, four per table slot: 64 by 64 uses the table, 63 by 65 does not.
    // The 64-bit product keeps large sizes from overflowing.
    if (qint64(image.width()) * image.height() < (qint64(4) << kMemoBits)) {
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] = filtered(line[x]);
        }
        return;
    }
    struct Memo {
        quint32 in = 0;
        quint32 out = 0;
        // Needed because 0 is a real pixel value: without the flag an empty slot would answer for
        // a transparent pixel with 0, even where the matrix makes it visible.
        bool used = false;
    };
    std::vector<Memo> memo(std::size_t(1) << kMemoBits);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 px = line[x];
            // The product wraps at 32 bits and its top 10 bits pick one of 1024 slots. Pixels that
            // share a slot replace each other, which costs a recomputation but not a wrong result,
            // as the whole pixel value is compared.
            Memo& slot = memo[std::size_t((px * 0x9E3779B1u) >> (32 - kMemoBits))];
            if (!slot.used || slot.in != px) {
                slot = {px, filtered(px), true};
            }
            line[x] = slot.out;
        }
    }
}

QString ColorFilter::describe() const
{
    switch (m_kind) {
    case ColorFilterKind::mode:
        return u"mode " + colorText(m_color) + u' ' + blendModeName(m_blendMode);
    case ColorFilterKind::matrix: {
        QStringList parts;
        for (double v : m_matrix)
            parts << dumpNumber(v);
        return u"matrix [" + parts.join(u',') + u']';
    }
    case ColorFilterKind::linearToSrgbGamma:
        return QStringLiteral("linearToSrgbGamma");
    case ColorFilterKind::srgbToLinearGamma:
        return QStringLiteral("srgbToLinearGamma");
    }
    return {};
}

} // namespace tk

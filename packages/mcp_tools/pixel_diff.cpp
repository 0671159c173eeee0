/*
 * Compares two equally sized RGBA buffers pixel by pixel and paints a picture of the result. For
 * each position the colour distance is taken first; the costlier neighbourhood test runs only when
 * that distance is over the limit, once with each picture as the centre. The helpers share no
 * state: they read both buffers through Picture, which checks no bounds, so the size check at the
 * start of pixelmatch has to come before them.
 */
#include "mcp_tools/pixel_diff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorl {

namespace {

constexpr double kFadeAlpha = 0.1;

// Borrows its pixels, so the caller's buffer must outlive it. Rows are tightly packed, four bytes
// a pixel with no padding between rows.
struct Picture {
    const std::uint8_t* rgba;
    int width;
    int height;

    [[nodiscard]] std::uint32_t word(int x, int y) const
    {
        std::uint32_t value;
        // Copied rather than read through a cast pointer, since a byte buffer need not be aligned
        // for 32-bit reads. The word is only compared for equality, so byte order does not matter.
        std::memcpy(&value, rgba + 4 * (std::size_t(y) * width + x), 4);
        return value;
    }
};

// The weights add up to 1 but for rounding, so a grey keeps its own level as its luma.
double luma(double r, double g, double b)
{
    return r * 0.29889531 + g * 0.58662247 + b * 0.11448223;
}

// The channel differences of two pixels, each blended with its alpha over white. Written as one
// difference of premultiplied values rather than as two blends subtracted: the two part in the
// last bits, and a luma difference that is exactly zero decides the anti-aliasing test.
struct ChannelDelta {
    double r, g, b;
};

ChannelDelta channelDelta(const std::uint8_t* p1, const std::uint8_t* p2)
{
    const double dr = double(p1[0]) - p2[0];
    const double dg = double(p1[1]) - p2[1];
    const double db = double(p1[2]) - p2[2];
    const double a1 = p1[3], a2 = p2[3];
    if (a1 == 255 && a2 == 255)
        return {dr, dg, db};
    // Opaque black against fully transparent black: da is 255, so each channel gives (0 - 0 - 255
    // * 255) / 255 = -255, the step from black to the white that shows through.
    const double da = a1 - a2;
    return {(p1[0] * a1 - p2[0] * a2 - 255 * da) / 255,
            (p1[1] * a1 - p2[1] * a2 - 255 * da) / 255,
            (p1[2] * a1 - p2[2] * a2 - 255 * da) / 255};
}

bool samePixel(const std::uint8_t* p1, const std::uint8_t* p2)
{
    return std::memcmp(p1, p2, 4) == 0;
}

// The luma difference of two pixels over white, positive when the first is the brighter.
double brightnessDelta(const std::uint8_t* p1, const std::uint8_t* p2)
{
    if (samePixel(p1, p2))
        return 0;
    const ChannelDelta d = channelDelta(p1, p2);
    return luma(d.r, d.g, d.b);
}

// The squared YIQ distance of two pixels over white, negative when the first is the brighter.
double colorDelta(const std::uint8_t* p1, const std::uint8_t* p2)
{
    if (samePixel(p1, p2))
        return 0;
    const ChannelDelta d = channelDelta(p1, p2);
    const double y = luma(d.r, d.g, d.b);
    const double i = d.r * 0.59597799 - d.g * 0.27417610 - d.b * 0.32180189;
    const double q = d.r * 0.21147017 - d.g * 0.52261711 + d.b * 0.31114694;
    const double delta = 0.5053 * y * y + 0.299 * i * i + 0.1957 * q * q;
    // The sign only tells which pixel is brighter; pixelmatch takes the absolute value before
    // comparing.
    return y > 0 ? -delta : delta;
}

// More than two of the pixel's neighbours (the picture's edge counting as one) have its colour.
bool hasManySiblings(const Picture& picture, int x1, int y1)
{
    const int x0 = std::max(x1 - 1, 0), y0 = std::max(y1 - 1, 0);
    const int x2 = std::min(x1 + 1, picture.width - 1), y2 = std::min(y1 + 1, picture.height - 1);
    const std::uint32_t value = picture.word(x1, y1);
    // Starting at 1 on the border means two equal neighbours are enough there, against three
    // inside.
    int zeroes = (x1 == x0 || x1 == x2 || y1 == y0 || y1 == y2) ? 1 : 0;
    for (int x = x0; x <= x2; ++x) {
        for (int y = y0; y <= y2; ++y) {
            if (x == x1 && y == y1)
                continue;
            zeroes += value == picture.word(x, y) ? 1 : 0;
            if (zeroes > 2)
                return true;
        }
    }
    return false;
}

// Finds the neighbours that differ most from the centre in each direction of luma. The difference
// is centre minus neighbour, so min belongs to the brightest neighbour and max to the darkest.
// Both pictures must have the same size, because coordinates found in one are looked up in the
// other.
bool antialiased(const Picture& picture, int x1, int y1, const Picture& other)
{
    const int x0 = std::max(x1 - 1, 0), y0 = std::max(y1 - 1, 0);
    const int x2 = std::min(x1 + 1, picture.width - 1), y2 = std::min(y1 + 1, picture.height - 1);
    const std::uint8_t* centre = picture.rgba + 4 * (std::size_t(y1) * picture.width + x1);
    int zeroes = (x1 == x0 || x1 == x2 || y1 == y0 || y1 == y2) ? 1 : 0;
    double min = 0, max = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int x = x0; x <= x2; ++x) {
        // The strict comparisons below keep the first of several equal extremes, walking column by
        // column, so swapping the loops could change which neighbour is tested for siblings.
        for (int y = y0; y <= y2; ++y) {
            if (x == x1 && y == y1)
                continue;
            const double delta = brightnessDelta(
                centre, picture.rgba + 4 * (std::size_t(y) * picture.width + x));
            if (delta == 0) {
                // A third neighbour of equal luma (the second on the border) marks a flat area
                // rather than a smoothed edge.
                if (++zeroes > 2)
                    return false;
            } else if (delta < min) {
                min = delta;
                minX = x;
                minY = y;
            } else if (delta > max) {
                max = delta;
                maxX = x;
                maxY = y;
            }
        }
    }
    // With no brighter or no darker neighbour the centre is not a step between two tones, and that
    // side's coordinates were never set.
    if (min == 0 || max == 0)
        return false;
    return (hasManySiblings(picture, minX, minY) && hasManySiblings(other, minX, minY)) ||
           (hasManySiblings(picture, maxX, maxY) && hasManySiblings(other, maxX, maxY));
}

void drawPixel(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    out[0] = r;
    out[1] = g;
    out[2] = b;
    out[3] = 255;
}

void drawGrey(const std::uint8_t* pixel, std::uint8_t* out)
{
    // Fades towards white: opaque black becomes 255 - 25.5 = 229.5, rounded to 230, while a fully
    // transparent pixel becomes 255.
    const double grey =
        255 + (luma(pixel[0], pixel[1], pixel[2]) - 255) * kFadeAlpha * pixel[3] / 255;
    const auto level = std::uint8_t(std::clamp<long>(std::lround(grey), 0, 255));
    drawPixel(out, level, level, level);
}

} // namespace

Result<PixelDiff> pixelmatch(QByteArrayView a, QByteArrayView b, int width, int height,
                             double threshold)
{
    const qint64 bytes = qint64(width) * height * 4;
    // The signs are checked on their own because two negative sides multiply to a positive byte
    // count. Zero sides with empty buffers pass and give an empty picture.
    if (width < 0 || height < 0 || a.size() != bytes || b.size() != bytes)
        return tl::unexpected(Error(u"argument"_qs, u"both buffers must hold "_qs +
                                                        QString::number(width) + u"×"_qs +
                                                        QString::number(height) +
                                                        u" RGBA pixels ("_qs +
                                                        QString::number(bytes) + u" bytes)"_qs));
    // The output can start uninitialized because every branch of the loop below writes all four
    // bytes of its pixel.
    PixelDiff diff{width, height, 0, QByteArray(bytes, Qt::Uninitialized)};
    const Picture first{reinterpret_cast<const std::uint8_t*>(a.data()), width, height};
    const Picture second{reinterpret_cast<const std::uint8_t*>(b.data()), width, height};
    auto* out = reinterpret_cast<std::uint8_t*>(diff.output.data());
    // At threshold 0.1 the limit is 352.15. Between two opaque greys only the luma term counts, so
    // a step of 26 gives about 341.6 and passes, while 27 gives about 368.4 and does not.
    const double maxDelta = 35215 * threshold * threshold;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 4 * (std::size_t(y) * width + x);
            const double delta = colorDelta(first.rgba + at, second.rgba + at);
            if (std::abs(delta) <= maxDelta) {
                drawGrey(first.rgba + at, out + at);
            } else if (antialiased(first, x, y, second) || antialiased(second, x, y, first)) {
                drawPixel(out + at, 255, 255, 0);
            } else {
                drawPixel(out + at, 255, 49, 49);
                ++diff.changed;
            }
        }
    }
    return diff;
}

} // namespace quorl

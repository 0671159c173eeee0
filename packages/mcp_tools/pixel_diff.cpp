#include "mcp_tools/pixel_diff.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace quorl {

namespace {

constexpr double kFadeAlpha = 0.1;

struct Picture {
    const std::uint8_t* rgba;
    int width;
    int height;

    [[nodiscard]] std::uint32_t word(int x, int y) const
    {
        std::uint32_t value;
        std::memcpy(&value, rgba + 4 * (std::size_t(y) * width + x), 4);
        return value;
    }
};

double blend(double channel, double alpha)
{
    return 255 + (channel - 255) * alpha;
}

double luma(double r, double g, double b)
{
    return r * 0.29889531 + g * 0.58662247 + b * 0.11448223;
}

// The squared YIQ distance of two pixels, negative when the first is the brighter; only the luma
// difference with `lumaOnly`.
double colorDelta(const std::uint8_t* p1, const std::uint8_t* p2, bool lumaOnly)
{
    double r1 = p1[0], g1 = p1[1], b1 = p1[2];
    double r2 = p2[0], g2 = p2[1], b2 = p2[2];
    const double a1 = p1[3], a2 = p2[3];
    if (a1 == a2 && r1 == r2 && g1 == g2 && b1 == b2)
        return 0;
    if (a1 < 255) {
        r1 = blend(r1, a1 / 255);
        g1 = blend(g1, a1 / 255);
        b1 = blend(b1, a1 / 255);
    }
    if (a2 < 255) {
        r2 = blend(r2, a2 / 255);
        g2 = blend(g2, a2 / 255);
        b2 = blend(b2, a2 / 255);
    }
    const double y1 = luma(r1, g1, b1);
    const double y2 = luma(r2, g2, b2);
    const double y = y1 - y2;
    if (lumaOnly)
        return y;
    const double i = (r1 * 0.59597799 - g1 * 0.27417610 - b1 * 0.32180189) -
                     (r2 * 0.59597799 - g2 * 0.27417610 - b2 * 0.32180189);
    const double q = (r1 * 0.21147017 - g1 * 0.52261711 + b1 * 0.31114694) -
                     (r2 * 0.21147017 - g2 * 0.52261711 + b2 * 0.31114694);
    const double delta = 0.5053 * y * y + 0.299 * i * i + 0.1957 * q * q;
    return y1 > y2 ? -delta : delta;
}

// More than two of the pixel's neighbours (the picture's edge counting as one) have its colour.
bool hasManySiblings(const Picture& picture, int x1, int y1)
{
    const int x0 = std::max(x1 - 1, 0), y0 = std::max(y1 - 1, 0);
    const int x2 = std::min(x1 + 1, picture.width - 1), y2 = std::min(y1 + 1, picture.height - 1);
    const std::uint32_t value = picture.word(x1, y1);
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

bool antialiased(const Picture& picture, int x1, int y1, const Picture& other)
{
    const int x0 = std::max(x1 - 1, 0), y0 = std::max(y1 - 1, 0);
    const int x2 = std::min(x1 + 1, picture.width - 1), y2 = std::min(y1 + 1, picture.height - 1);
    const std::uint8_t* centre = picture.rgba + 4 * (std::size_t(y1) * picture.width + x1);
    int zeroes = (x1 == x0 || x1 == x2 || y1 == y0 || y1 == y2) ? 1 : 0;
    double min = 0, max = 0;
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int x = x0; x <= x2; ++x) {
        for (int y = y0; y <= y2; ++y) {
            if (x == x1 && y == y1)
                continue;
            const double delta = colorDelta(
                centre, picture.rgba + 4 * (std::size_t(y) * picture.width + x), true);
            if (delta == 0) {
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
    if (width < 0 || height < 0 || a.size() != bytes || b.size() != bytes)
        return tl::unexpected(Error(u"argument"_qs, u"both buffers must hold "_qs +
                                                        QString::number(width) + u"×"_qs +
                                                        QString::number(height) +
                                                        u" RGBA pixels ("_qs +
                                                        QString::number(bytes) + u" bytes)"_qs));
    PixelDiff diff{width, height, 0, QByteArray(bytes, Qt::Uninitialized)};
    const Picture first{reinterpret_cast<const std::uint8_t*>(a.data()), width, height};
    const Picture second{reinterpret_cast<const std::uint8_t*>(b.data()), width, height};
    auto* out = reinterpret_cast<std::uint8_t*>(diff.output.data());
    const double maxDelta = 35215 * threshold * threshold;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t at = 4 * (std::size_t(y) * width + x);
            const double delta = first.word(x, y) == second.word(x, y)
                                     ? 0
                                     : colorDelta(first.rgba + at, second.rgba + at, false);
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

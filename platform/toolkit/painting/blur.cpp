#include "toolkit/painting/blur.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tk {

namespace {

// Above this sigma (pixels) the image is blurred at a reduced size.
constexpr double kDownsampleAbove = kBlurFullResolutionUpTo;
// Up to this sigma the exact kernel is used.
constexpr double kExactUpTo = 2.0;

// The radii of three box blurs whose convolution has the variance of a Gaussian of `sigma`.
std::array<int, 3> boxRadii(double sigma)
{
    // Box widths w_l (odd) and w_u = w_l + 2 such that m passes of w_l and 3 - m of w_u match.
    const double ideal = std::sqrt(12 * sigma * sigma / 3 + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    lower = std::max(lower, 1);
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - 3 * lower * lower - 12 * lower - 9) / (-4.0 * lower - 4);
    const int passesAtLower = int(std::lround(m));
    std::array<int, 3> radii{};
    for (int i = 0; i < 3; ++i)
        radii[std::size_t(i)] = ((i < passesAtLower ? lower : upper) - 1) / 2;
    return radii;
}

// Index into a line of `length` for position i beyond its ends, by tile mode; -1 for decal.
int edgeIndex(int i, int length, TileMode edges)
{
    if (i >= 0 && i < length)
        return i;
    switch (edges) {
    case TileMode::decal:
        return -1;
    case TileMode::clamp:
        return i < 0 ? 0 : length - 1;
    case TileMode::repeated: {
        const int m = i % length;
        return m < 0 ? m + length : m;
    }
    case TileMode::mirror: {
        const int period = 2 * length;
        int m = i % period;
        if (m < 0)
            m += period;
        return m < length ? m : period - 1 - m;
    }
    }
    return -1;
}

// Columns are blurred in strips of this many side by side: each row of a strip is contiguous in
// memory, so the strip reads like a row with many channels.
constexpr int kStripColumns = 16;

// Blurs every line along one axis. Values are in `channels` interleaved bytes per pixel.
class AxisBlur {
public:
    AxisBlur(double sigma, TileMode edges)
        : m_sigma(sigma)
        , m_edges(edges)
    {
        if (sigma <= kExactUpTo) {
            const int radius = std::max(1, int(std::ceil(3 * sigma)));
            std::vector<double> weights(std::size_t(2 * radius + 1));
            double sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const double w = std::exp(-(k * k) / (2 * sigma * sigma));
                weights[std::size_t(k + radius)] = w;
                sum += w;
            }
            m_kernel.resize(weights.size());
            for (std::size_t i = 0; i < weights.size(); ++i)
                m_kernel[i] = int(std::lround(weights[i] / sum * 65536));
            m_padding = radius;
            m_guard = radius + 1;
        } else {
            m_boxes = boxRadii(sigma);
            // The passes reach this far in total; twice that keeps the edges exact.
            m_padding = 2 * (m_boxes[0] + m_boxes[1] + m_boxes[2]) + 2;
            m_guard = std::max({m_boxes[0], m_boxes[1], m_boxes[2]}) + 2;
        }
    }

    // Blurs `length` values spaced `stride` bytes apart, `channels` bytes each.
    void run(uchar* first, int length, qsizetype stride, int channels)
    {
        // The working lines hold the padded line between guard zones of zeros wide enough for
        // any window, so the passes read without bounds checks.
        const int padded = length + 2 * m_padding;
        const int guard = m_guard;
        const std::size_t size = std::size_t(padded + 2 * guard) * std::size_t(channels);
        m_a.assign(size, 0);
        m_b.assign(size, 0);
        int* a = m_a.data() + std::size_t(guard * channels);
        for (int i = 0; i < padded; ++i) {
            const int source = edgeIndex(i - m_padding, length, m_edges);
            if (source < 0)
                continue;
            const uchar* px = first + stride * source;
            for (int c = 0; c < channels; ++c)
                a[i * channels + c] = px[c];
        }
        if (!m_kernel.empty()) {
            convolve(padded, channels);
        } else {
            for (int radius : m_boxes) {
                boxPass(padded, channels, radius);
                std::swap(m_a, m_b);
            }
        }
        const int* result = m_a.data() + std::size_t(guard * channels);
        for (int i = 0; i < length; ++i) {
            uchar* px = first + stride * i;
            for (int c = 0; c < channels; ++c)
                px[c] = uchar(result[(i + m_padding) * channels + c]);
        }
    }

private:
    // Both passes walk the line once and work on all channels of a position together, so a
    // strip of columns (many channels, one row of the strip after another) runs as fast as a row.
    void convolve(int padded, int channels)
    {
        const int radius = int(m_kernel.size() / 2);
        const int* a = m_a.data() + std::size_t(m_guard * channels);
        int* b = m_b.data() + std::size_t(m_guard * channels);
        // Byte values under weights that sum to about 65536 stay far inside 32 bits.
        m_sums.assign(std::size_t(channels), 0);
        int* sums = m_sums.data();
        for (int i = 0; i < padded; ++i) {
            std::fill(sums, sums + channels, 0);
            for (int k = -radius; k <= radius; ++k) {
                const int weight = m_kernel[std::size_t(k + radius)];
                const int* in = a + std::ptrdiff_t(i + k) * channels;
                for (int c = 0; c < channels; ++c)
                    sums[c] += weight * in[c];
            }
            int* out = b + std::ptrdiff_t(i) * channels;
            for (int c = 0; c < channels; ++c)
                out[c] = (sums[c] + 32768) >> 16;
        }
        std::swap(m_a, m_b);
    }

    void boxPass(int padded, int channels, int radius)
    {
        const int window = 2 * radius + 1;
        // Division by the window as a multiplication: (sum * scale) >> 24. A sum is at most
        // 255 * window, so for any window a blur can have (sigmas are capped) the product and
        // its rounding stay below 2^32 and the arithmetic is exact in 32 bits.
        const std::uint32_t scale = ((std::uint32_t(1) << 24) + std::uint32_t(window / 2)) /
                                    std::uint32_t(window);
        const int* a = m_a.data() + std::size_t(m_guard * channels);
        int* b = m_b.data() + std::size_t(m_guard * channels);
        // The common widths with the channel count known to the compiler, which then works on
        // several channels at once.
        switch (channels) {
        case 1:
            boxPassOf<1>(a, b, padded, radius, scale);
            return;
        case 4:
            boxPassOf<4>(a, b, padded, radius, scale);
            return;
        case 4 * kStripColumns:
            boxPassOf<4 * kStripColumns>(a, b, padded, radius, scale);
            return;
        default:
            break;
        }
        m_sums.assign(std::size_t(channels), 0);
        auto* sums = reinterpret_cast<std::uint32_t*>(m_sums.data());
        boxWindow<0>(a, b, padded, radius, scale, channels, sums);
    }

    template <int Channels>
    static void boxPassOf(const int* a, int* b, int padded, int radius, std::uint32_t scale)
    {
        std::uint32_t sums[Channels] = {};
        boxWindow<Channels>(a, b, padded, radius, scale, Channels, sums);
    }

    // The window of 2 * radius + 1 values slides along the line; the sums start zeroed.
    // `FixedChannels` is the channel count when the compiler is to know it, else 0.
    template <int FixedChannels>
    static void boxWindow(const int* a, int* b, int padded, int radius, std::uint32_t scale,
                          int anyChannels, std::uint32_t* sums)
    {
        const int channels = FixedChannels > 0 ? FixedChannels : anyChannels;
        for (int i = -radius; i <= radius; ++i) {
            const int* in = a + std::ptrdiff_t(i) * channels;
            for (int c = 0; c < channels; ++c)
                sums[c] += std::uint32_t(in[c]);
        }
        for (int i = 0; i < padded; ++i) {
            const int* entering = a + std::ptrdiff_t(i + radius + 1) * channels;
            const int* leaving = a + std::ptrdiff_t(i - radius) * channels;
            int* out = b + std::ptrdiff_t(i) * channels;
            for (int c = 0; c < channels; ++c) {
                out[c] = int((sums[c] * scale + (std::uint32_t(1) << 23)) >> 24);
                sums[c] += std::uint32_t(entering[c]) - std::uint32_t(leaving[c]);
            }
        }
    }

    double m_sigma;
    TileMode m_edges;
    std::vector<int> m_kernel;
    std::array<int, 3> m_boxes{};
    int m_padding = 0;
    int m_guard = 0;
    std::vector<int> m_a, m_b;
    std::vector<int> m_sums;
};

void blurRows(QImage& image, double sigma, TileMode edges)
{
    const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    AxisBlur blur(sigma, edges);
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    for (int y = 0; y < image.height(); ++y)
        blur.run(bits + bpl * y, image.width(), channels, channels);
}


void blurColumns(QImage& image, double sigma, TileMode edges)
{
    const int channels = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    AxisBlur blur(sigma, edges);
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    for (int x = 0; x < image.width(); x += kStripColumns) {
        const int strip = std::min(kStripColumns, image.width() - x);
        blur.run(bits + std::ptrdiff_t(x) * channels, image.height(), bpl, channels * strip);
    }
}

void blurAxis(QImage& image, double sigma, bool horizontal, TileMode edges)
{
    if (horizontal)
        blurRows(image, sigma, edges);
    else
        blurColumns(image, sigma, edges);
}

double usableSigma(double sigma)
{
    return std::isfinite(sigma) && sigma > 0 ? std::min(sigma, kMaxBlurSigma) : 0;
}

} // namespace

int blurExtent(double sigma)
{
    return int(std::ceil(3 * usableSigma(sigma)));
}

double blurRadiusToSigma(double radius)
{
    return std::isfinite(radius) && radius > 0 ? radius * 0.57735 + 0.5 : 0;
}

void gaussianBlur(QImage& image, double sigmaX, double sigmaY, TileMode edges)
{
    sigmaX = usableSigma(sigmaX);
    sigmaY = usableSigma(sigmaY);
    if (image.isNull() || (sigmaX <= 0 && sigmaY <= 0))
        return;
    const bool supported = image.format() == QImage::Format_ARGB32_Premultiplied ||
                           image.format() == QImage::Format_Alpha8;
    if (!supported)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Large blurs run on a smaller copy: the result has no detail finer than sigma anyway.
    const int factorX = sigmaX > kDownsampleAbove ? int(std::ceil(sigmaX / kDownsampleAbove)) : 1;
    const int factorY = sigmaY > kDownsampleAbove ? int(std::ceil(sigmaY / kDownsampleAbove)) : 1;
    if (factorX > 1 || factorY > 1) {
        const QSize full = image.size();
        const QSize reduced(std::max(1, full.width() / factorX),
                            std::max(1, full.height() / factorY));
        QImage small = image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const double sx = sigmaX * reduced.width() / full.width();
        const double sy = sigmaY * reduced.height() / full.height();
        if (sx > 0)
            blurAxis(small, sx, true, edges);
        if (sy > 0)
            blurAxis(small, sy, false, edges);
        image = small.scaled(full, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        return;
    }
    if (sigmaX > 0)
        blurAxis(image, sigmaX, true, edges);
    if (sigmaY > 0)
        blurAxis(image, sigmaY, false, edges);
}

} // namespace tk

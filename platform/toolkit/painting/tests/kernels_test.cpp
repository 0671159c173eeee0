// The per-pixel kernels against their definitions: the non-separable blend modes against the
// W3C Compositing and Blending formulas (computed here independently, in doubles, on
// unpremultiplied colours), modulate, the colour matrix and gamma filters, and the Gaussian blur
// against a direct convolution.

#include "toolkit/foundation/safe_clamp.h"
#include "toolkit/painting/blend.h"
#include "toolkit/painting/blur.h"
#include "toolkit/painting/color_filter.h"

#include <gtest/gtest.h>

#include <cstring>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace kernels_test {

// The blend formulas of the W3C compositing and blending recommendation, written independently of
// the kernels as a reference to compare against.
namespace w3c {

using C = std::array<double, 3>;

// The weights add up to 1, so adding the same d to the three channels raises the result by exactly
// d. setLum depends on this.
double lum(C c)
{
    return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
}

// Brings channels back into 0..1 by scaling their distance from l, which leaves the luminosity as
// it was. The caller passes a colour whose luminosity is within 0..1, so l - n and x - l are above
// zero in the branches that divide by them.
C clipColor(C c)
{
    const double l = lum(c);
    const double n = std::min({c[0], c[1], c[2]});
    const double x = std::max({c[0], c[1], c[2]});
    if (n < 0)
        for (double& v : c)
            v = l + (v - l) * l / (l - n);
    // Blue given luminosity 0.5 arrives as (0.39, 0.39, 1.39). The factor is 0.5 / 0.89, which
    // takes the largest channel to 1 and the others to about 0.438, and the luminosity is still
    // 0.5.
    if (x > 1)
        for (double& v : c)
            v = l + (v - l) * (1 - l) / (x - l);
    return c;
}

// Shifts the channels equally, which keeps their differences and so the hue, then lets clipColor
// pull in whatever the shift pushed out of range. Clipping can lower the saturation but not change
// the luminosity.
C setLum(C c, double l)
{
    const double d = l - lum(c);
    return clipColor({c[0] + d, c[1] + d, c[2] + d});
}

double sat(C c)
{
    return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]});
}

// Stretches the channels so that the smallest becomes 0 and the largest s, with the middle one
// keeping its relative place. For (0.2, 0.6, 1.0) and s = 0.4 the result is (0, 0.2, 0.4).
C setSat(C c, double s)
{
    // Indices are sorted rather than values, so that the results can be written back to the
    // channels they came from.
    std::array<int, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](int a, int b) { return c[a] < c[b]; });
    C out{};
    const double mn = c[order[0]], md = c[order[1]], mx = c[order[2]];
    // A grey has no spread to stretch: the test avoids 0 / 0 and leaves black, to which setLum
    // then gives its lightness.
    if (mx > mn) {
        out[order[1]] = (md - mn) * s / (mx - mn);
        out[order[2]] = s;
    }
    out[order[0]] = 0;
    return out;
}

// Takes the backdrop first, whereas composite and blendPixel take the source first. Swapping the
// two turns hue into a different result, since the source gives the hue here and the backdrop the
// saturation and luminosity.
C blend(C cb, C cs, BlendMode mode)
{
    switch (mode) {
    case BlendMode::hue:
        return setLum(setSat(cs, sat(cb)), lum(cb));
    case BlendMode::saturation:
        return setLum(setSat(cb, sat(cs)), lum(cb));
    case BlendMode::color:
        return setLum(cs, lum(cb));
    case BlendMode::luminosity:
        return setLum(cb, lum(cs));
    // Other modes fall back to plain source-over, so this reference can vouch for no more than the
    // four modes above.
    default:
        return cs;
    }
}

// Source-over compositing with blending, unpremultiplied colours in, premultiplied pixel out.
QRgb composite(QColor source, QColor backdrop, BlendMode mode)
{
    const double as = source.alphaF();
    const double ab = backdrop.alphaF();
    const C cs{source.redF(), source.greenF(), source.blueF()};
    const C cb{backdrop.redF(), backdrop.greenF(), backdrop.blueF()};
    const C b = blend(cb, cs, mode);
    double out[3];
    for (int i = 0; i < 3; ++i) {
        // The blended colour counts only as far as there is a backdrop: with ab = 0 the source
        // colour passes unchanged, with ab = 0.5 it is half source and half blend.
        const double mixed = (1 - ab) * cs[i] + ab * b[i];
        // Both terms already carry their alpha, so the sum is premultiplied and must not be
        // multiplied by ao again.
        out[i] = as * mixed + (1 - as) * ab * cb[i];
    }
    const double ao = as + ab * (1 - as);
    // Clamped before rounding, because sums in doubles can land a hair outside 0..1 and would
    // otherwise spill out of a byte.
    auto byte = [](double v) { return int(std::lround(safeClamp(v, 0.0, 1.0) * 255)); };
    return qRgba(byte(out[0]), byte(out[1]), byte(out[2]), byte(ao));
}

} // namespace w3c

// Goes through 8-bit channels, so a faint colour loses detail: at alpha 1 a channel can be just 0
// or 1. Tests that compare with a reference have to start from this rounded pixel.
QRgb premultiplied(QColor c)
{
    return qPremultiply(c.rgba());
}

// The colour of a premultiplied pixel, in doubles (no rounding to bytes).
QColor unpremultiplied(QRgb px)
{
    const double a = qAlpha(px) / 255.0;
    // With no alpha there is no colour to recover, and the divisions below would be by zero.
    if (a == 0)
        return QColor::fromRgbF(0, 0, 0, 0);
    return QColor::fromRgbF(float(qRed(px) / 255.0 / a), float(qGreen(px) / 255.0 / a),
                            float(qBlue(px) / 255.0 / a), float(a));
}

// Alpha counts like the colour channels, so a pixel with the right colour but the wrong opacity
// still fails a tolerance.
int maxChannelDelta(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
}

TEST(BlendKernels, NonSeparableModesFollowTheW3CFormulas)
{
    // A fixed seed makes a failing pair come up again on the next run.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    for (BlendMode mode :
         {BlendMode::hue, BlendMode::saturation, BlendMode::color, BlendMode::luminosity}) {
        int worst = 0;
        for (int i = 0; i < 2000; ++i) {
            // Opaque and translucent pairs alike.
            const QColor source(byte(random), byte(random), byte(random),
                                i % 3 == 0 ? 255 : byte(random));
            // Sources are opaque at multiples of 3 and backdrops at multiples of 4, so at least
            // one pair in twelve has both opaque, and the rest mix the cases.
            const QColor backdrop(byte(random), byte(random), byte(random),
                                  i % 4 == 0 ? 255 : byte(random));
            // The formulas get the colours the kernel sees: premultiplied bytes, unpremultiplied.
            const QRgb s = premultiplied(source);
            const QRgb b = premultiplied(backdrop);
            const QRgb expected = w3c::composite(unpremultiplied(s), unpremultiplied(b), mode);
            const QRgb actual = blendPixel(s, b, mode);
            worst = std::max(worst, maxChannelDelta(expected, actual));
        }
        // One step of a byte is allowed, for rounding that may fall differently in the kernel and
        // in the doubles.
        EXPECT_LE(worst, 1) << qPrintable(blendModeName(mode));
    }
}

TEST(BlendKernels, KnownValues)
{
    struct Case {
        const char* name;
        QColor source, backdrop;
        BlendMode mode;
        QRgb expected; // premultiplied
    };
    // Expected values are premultiplied. In the modulate case the backdrop (128, 255, 255) at
    // alpha 128 becomes (64, 128, 128, 128); multiplied by the source (255, 128, 0, 255) and
    // divided by 255 that gives (64, 64, 0, 128).
    const Case cases[] = {
        // Luminosity of white over red: red lifted to full lightness is white.
        {"luminosity white on red", Qt::white, Qt::red, BlendMode::luminosity,
         qRgba(255, 255, 255, 255)},
        // Colour of pure blue onto mid grey keeps the grey's luminosity (0.5).
        {"color blue on grey", Qt::blue, QColor(128, 128, 128), BlendMode::color,
         w3c::composite(Qt::blue, QColor(128, 128, 128), BlendMode::color)},
        // Saturation of a grey source turns the backdrop grey.
        {"saturation grey on red", QColor(100, 100, 100), Qt::red, BlendMode::saturation,
         w3c::composite(QColor(100, 100, 100), Qt::red, BlendMode::saturation)},
        // A transparent source leaves the backdrop as it was.
        {"hue of nothing", QColor(0, 0, 0, 0), QColor(10, 20, 30), BlendMode::hue,
         qRgba(10, 20, 30, 255)},
        // Modulate multiplies every channel, alpha too.
        {"modulate", QColor(255, 128, 0, 255), QColor(128, 255, 255, 128), BlendMode::modulate,
         qRgba(64, 64, 0, 128)},
        {"modulate with transparent", QColor(0, 0, 0, 0), Qt::red, BlendMode::modulate, 0u},
    };
    for (const Case& c : cases) {
        const QRgb actual = blendPixel(premultiplied(c.source), premultiplied(c.backdrop), c.mode);
        EXPECT_LE(maxChannelDelta(actual, c.expected), 1)
            << c.name << ": got " << std::hex << actual << " expected " << c.expected;
    }
}

TEST(BlendKernels, BlendImageActsOnlyWhereTheSourceLies)
{
    QImage destination(4, 1, QImage::Format_ARGB32_Premultiplied);
    destination.fill(QColor(200, 100, 50));
    QImage source(2, 1, QImage::Format_ARGB32_Premultiplied);
    source.fill(QColor(0, 0, 0, 0));
    // The two source pixels land on columns 1 and 2. They are transparent, so a kernel that
    // skipped transparent sources as a shortcut would fail here, and one that ran past the source
    // would clear columns 0 or 3.
    blendImage(destination, {1, 0}, source, BlendMode::modulate);
    EXPECT_EQ(destination.pixel(0, 0), qRgba(200, 100, 50, 255));
    EXPECT_EQ(qAlpha(destination.pixel(1, 0)), 0) << "modulate by transparent clears";
    EXPECT_EQ(qAlpha(destination.pixel(2, 0)), 0);
    EXPECT_EQ(destination.pixel(3, 0), qRgba(200, 100, 50, 255));
}

TEST(ColorFilterKernels, MatrixAppliesToUnpremultipliedChannelsWithOffsetsIn255)
{
    // Swap red and blue, halve alpha, add 10 to green.
    const std::vector<double> swap = {0, 0, 1, 0,   0,  //
                                      0, 1, 0, 0,   10, //
                                      1, 0, 0, 0,   0,  //
                                      0, 0, 0, 0.5, 0};
    const std::optional<ColorFilter> filter = ColorFilter::matrix(swap);
    ASSERT_TRUE(filter);
    // Rows give red, green, blue and alpha in turn; the fifth column is added in byte units. Red
    // takes the old blue 30, green is 20 + 10, blue takes the old red 10, and alpha is 200 * 0.5.
    EXPECT_EQ(filter->apply(Color::fromARGB(200, 10, 20, 30)), Color::fromARGB(100, 30, 30, 10));

    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, premultiplied(QColor(10, 20, 30, 200)));
    image.setPixel(1, 0, 0u);
    filter->applyTo(image);
    const QColor out = QColor::fromRgba(qUnpremultiply(image.pixel(0, 0)));
    // The image holds premultiplied bytes, so colours come back slightly off: 30 at alpha 100 is
    // stored as 12, which reads back as 31. Alpha is not subject to this and is compared exactly.
    EXPECT_NEAR(out.red(), 30, 2);
    EXPECT_NEAR(out.green(), 30, 2);
    EXPECT_NEAR(out.blue(), 10, 2);
    EXPECT_EQ(out.alpha(), 100);
    EXPECT_EQ(qAlpha(image.pixel(1, 0)), 0) << "an offset-free alpha row keeps transparency";
}

TEST(ColorFilterKernels, MatrixGivesEachPixelItsOwnResultInAnImageOfManyColours)
{
    const std::optional<ColorFilter> filter = ColorFilter::matrix({0.5, 0.3, 0.2, 0, 12, //
                                                                   0.1, 0.8, 0.1, 0, -5, //
                                                                   0.2, 0.2, 0.6, 0, 3,  //
                                                                   0, 0, 0, 0.9, 0});
    ASSERT_TRUE(filter);
    // Many colours, repeats and runs among them, more than any table of results could hold.
    QImage image(97, 61, QImage::Format_ARGB32_Premultiplied);
    // Unsigned arithmetic wraps by definition, so the sequence is the same on every platform.
    std::uint32_t seed = 7;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int a = x % 5 == 0 ? 255 : int(seed >> 24);
            const QColor c(int(seed >> 8) & 255, int(seed >> 16) & 255, (x * 7 + y) & 255, a);
            // Every third row is one flat colour, giving runs as wide as the image, while the rows
            // between change from pixel to pixel.
            image.setPixel(x, y, y % 3 == 0 ? premultiplied(QColor(90, 20, 200, 255))
                                            : premultiplied(c));
        }
    }
    // A one-pixel image has no neighbours whose result could be reused by mistake, so it serves as
    // the reference. Equality is exact: reusing a result must not alter it at all.
    QImage whole = image.copy();
    filter->applyTo(whole);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QImage one = image.copy(x, y, 1, 1);
            filter->applyTo(one);
            ASSERT_EQ(whole.pixel(x, y), one.pixel(0, 0)) << x << "," << y;
        }
    }
}

TEST(ColorFilterKernels, MatrixOfTheWrongLengthIsNoFilter)
{
    // Too few values, too many, and the right number with a NaN among them. The list is shared by
    // the three calls, so its final size shows that each refusal was reported and that earlier
    // messages were kept.
    QStringList problems;
    EXPECT_FALSE(ColorFilter::matrix({1, 0, 0}, &problems));
    EXPECT_FALSE(ColorFilter::matrix(std::vector<double>(21, 0.0), &problems));
    std::vector<double> nan(20, 0.0);
    nan[3] = std::nan("");
    EXPECT_FALSE(ColorFilter::matrix(nan, &problems));
    EXPECT_EQ(problems.size(), 3);
}

TEST(ColorFilterKernels, SaturationMatrixTurnsGreyAtZeroAndKeepsColoursAtOne)
{
    const ColorFilter grey = ColorFilter::saturation(0);
    const Color red = grey.apply(Color(0xFFFF0000));
    EXPECT_EQ(red.red(), red.green());
    EXPECT_EQ(red.green(), red.blue());
    EXPECT_NEAR(red.red(), 0.213 * 255, 1);
    EXPECT_EQ(ColorFilter::saturation(1).apply(Color(0xFF336699)), Color(0xFF336699));
    const std::array<double, 20> m = ColorFilter::saturationMatrix(0.5);
    // The diagonal is weight * (1 - s) + s, here 0.6065, and the other entries of the row are
    // weight * (1 - s). Entry 18 is row 3, column 3: alpha passes through unchanged.
    EXPECT_DOUBLE_EQ(m[0], 0.213 * 0.5 + 0.5);
    EXPECT_DOUBLE_EQ(m[1], 0.715 * 0.5);
    EXPECT_DOUBLE_EQ(m[18], 1);
}

TEST(ColorFilterKernels, GammaConversionsFollowTheSrgbCurve)
{
    const Color mid = ColorFilter::linearToSrgbGamma().apply(Color::fromARGB(255, 128, 0, 255));
    // sRGB of linear 0.502 is 0.735.
    EXPECT_NEAR(mid.red(), 188, 1);
    // 0 and 255 are fixed points of the curve, so only the middle channel moves.
    EXPECT_EQ(mid.green(), 0);
    EXPECT_EQ(mid.blue(), 255);
    const Color back = ColorFilter::srgbToLinearGamma().apply(mid);
    EXPECT_NEAR(back.red(), 128, 1);
}

TEST(ColorFilterKernels, ModeFilterBlendsItsColourOntoEachPixel)
{
    const ColorFilter tint = ColorFilter::mode(Color(0xFF00FF00), BlendMode::srcIn);
    // The filter's colour is the source and the pixel the backdrop, so the pixel contributes just
    // its alpha, 0x80.
    EXPECT_EQ(tint.apply(Color(0x80FF0000)), Color(0x8000FF00));
    const ColorFilter lum = ColorFilter::mode(Color(0xFFFFFFFF), BlendMode::luminosity);
    EXPECT_EQ(lum.apply(Color(0xFFFF0000)), Color(0xFFFFFFFF));
}

// A direct 2D convolution with the sampled Gaussian, transparent beyond the edges.
QImage convolved(const QImage& input, double sigma)
{
    // Beyond three sigmas the weights are negligible. Sigma must be above zero, as it is a divisor
    // below; the cost per pixel grows with its square, 61 by 61 samples at sigma 10, hence the
    // small test image.
    const int radius = int(std::ceil(3 * sigma));
    std::vector<double> kernel(std::size_t(2 * radius + 1));
    double sum = 0;
    for (int k = -radius; k <= radius; ++k)
        sum += kernel[std::size_t(k + radius)] = std::exp(-k * k / (2 * sigma * sigma));
    // Dividing by the sum makes up for the cut-off tails, so that an even area keeps its value.
    for (double& k : kernel)
        k /= sum;
    QImage out(input.size(), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < input.height(); ++y) {
        for (int x = 0; x < input.width(); ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (int j = -radius; j <= radius; ++j) {
                for (int i = -radius; i <= radius; ++i) {
                    const int sx = x + i, sy = y + j;
                    // Skipped samples still count as transparent, because their weight is not
                    // shared out among the rest. This is what makes the result comparable with
                    // TileMode::decal.
                    if (sx < 0 || sy < 0 || sx >= input.width() || sy >= input.height())
                        continue;
                    const double w =
                        kernel[std::size_t(i + radius)] * kernel[std::size_t(j + radius)];
                    const QRgb px = input.pixel(sx, sy);
                    acc[0] += w * qRed(px);
                    acc[1] += w * qGreen(px);
                    acc[2] += w * qBlue(px);
                    acc[3] += w * qAlpha(px);
                }
            }
            out.setPixel(x, y,
                         qRgba(int(std::lround(acc[0])), int(std::lround(acc[1])),
                               int(std::lround(acc[2])), int(std::lround(acc[3]))));
        }
    }
    return out;
}

TEST(GaussianBlur, MatchesADirectConvolution)
{
    // A sharp shape: a bright square with a translucent stripe.
    QImage input(64, 48, QImage::Format_ARGB32_Premultiplied);
    input.fill(Qt::transparent);
    for (int y = 16; y < 32; ++y)
        for (int x = 20; x < 40; ++x)
            input.setPixel(x, y, qRgba(200, 40, 10, 255));
    // The stripe runs from the top edge to the bottom one, so the comparison also covers how the
    // blur fades at the image's border.
    for (int y = 0; y < 48; ++y)
        input.setPixel(50, y, qRgba(0, 0, 64, 128));

    struct Case {
        double sigma;
        int tolerance; // largest channel difference allowed
    };
    // Exact kernel, three box passes, and a downsampled blur.
    for (const Case c : {Case{1.5, 1}, Case{4.0, 6}, Case{10.0, 10}}) {
        // The blur works in place, and the input is needed untouched for the reference.
        QImage blurred = input.copy();
        gaussianBlur(blurred, c.sigma, c.sigma, TileMode::decal);
        const QImage expected = convolved(input, c.sigma);
        int worst = 0;
        for (int y = 0; y < input.height(); ++y)
            for (int x = 0; x < input.width(); ++x)
                worst = std::max(worst, maxChannelDelta(blurred.pixel(x, y), expected.pixel(x, y)));
        EXPECT_LE(worst, c.tolerance) << "sigma " << c.sigma;
    }
}

// The image turned about its diagonal: rows become columns.
QImage transposed(const QImage& image)
{
    QImage out(image.height(), image.width(), image.format());
    // Formats other than Alpha8 are taken to have four bytes a pixel, which holds for the
    // premultiplied format used here. Copying raw bytes avoids any colour conversion that could
    // hide a difference.
    const int bytes = image.format() == QImage::Format_Alpha8 ? 1 : 4;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            std::memcpy(out.scanLine(x) + y * bytes, image.constScanLine(y) + x * bytes,
                        std::size_t(bytes));
    return out;
}

TEST(GaussianBlur, ColumnsBlurExactlyAsRows)
{
    // Widths that are no multiple of any strip the columns may be worked in, and speckled
    // content so that every pixel counts.
    for (const QImage::Format format : {QImage::Format_ARGB32_Premultiplied, QImage::Format_Alpha8}) {
        for (const int width : {1, 15, 37}) {
            QImage image(width, 29, format);
            std::uint32_t seed = 11;
            for (int y = 0; y < image.height(); ++y) {
                uchar* line = image.scanLine(y);
                for (int i = 0; i < image.bytesPerLine(); ++i) {
                    seed = seed * 1664525u + 1013904223u;
                    line[i] = uchar(seed >> 24);
                }
            }
            // Random bytes can have a colour channel above alpha, which is not a valid
            // premultiplied pixel. Multiplying by alpha again on the way back leaves each channel
            // at or below it.
            if (format == QImage::Format_ARGB32_Premultiplied)
                image = image.convertToFormat(QImage::Format_ARGB32)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            for (const double sigma : {1.5, 4.0}) {
                for (const TileMode edges : {TileMode::decal, TileMode::clamp, TileMode::mirror}) {
                    QImage down = image.copy();
                    gaussianBlur(down, 0, sigma, edges);
                    QImage across = transposed(image);
                    gaussianBlur(across, sigma, 0, edges);
                    // Turning the image, blurring along rows and turning it back must equal
                    // blurring down the columns, to the bit: any difference in rounding or edge
                    // handling between the two directions shows up here.
                    EXPECT_EQ(down, transposed(across))
                        << "format " << int(format) << " width " << width << " sigma " << sigma
                        << " edges " << int(edges);
                }
            }
        }
    }
}

TEST(GaussianBlur, EdgeModesDecideWhatLiesBeyondTheImage)
{
    QImage solid(20, 20, QImage::Format_ARGB32_Premultiplied);
    solid.fill(qRgba(255, 255, 255, 255));
    QImage decal = solid.copy();
    gaussianBlur(decal, 3, 3, TileMode::decal);
    // About half the kernel hangs over the left edge at this pixel, so a sampled Gaussian would
    // leave an alpha near 144; 200 leaves room for an approximate blur.
    EXPECT_LT(qAlpha(decal.pixel(0, 10)), 200) << "transparent beyond the edge fades it";
    QImage clamp = solid.copy();
    gaussianBlur(clamp, 3, 3, TileMode::clamp);
    EXPECT_EQ(qAlpha(clamp.pixel(0, 10)), 255) << "the edge colour continues";
}

TEST(GaussianBlur, SeparateSigmasAndBadSigmas)
{
    QImage line(21, 21, QImage::Format_Alpha8);
    line.fill(0);
    for (int y = 0; y < 21; ++y)
        line.scanLine(y)[10] = 255;
    QImage horizontal = line.copy();
    gaussianBlur(horizontal, 2, 0);
    EXPECT_GT(horizontal.constScanLine(10)[8], 0) << "spread sideways";
    // With no vertical sigma the rows stay independent and alike. A vertical pass that drew in
    // transparency would leave row 0 dimmer than row 10.
    EXPECT_EQ(horizontal.constScanLine(0)[10], horizontal.constScanLine(10)[10])
        << "not along the line";
    QImage untouched = line.copy();
    // Neither a NaN nor a negative sigma may blur: both axes are left alone and the image stays
    // identical.
    gaussianBlur(untouched, std::nan(""), -4);
    EXPECT_EQ(untouched, line);
    // A huge sigma is capped and finishes quickly.
    QImage huge = line.copy();
    // Three sigmas would be a radius of 3e12, too large for an int. The check is that the call
    // returns with the image's size kept; the blurred pixels are not examined.
    gaussianBlur(huge, 1e12, 1e12);
    EXPECT_EQ(huge.size(), line.size());
}

} // namespace kernels_test
} // namespace tk

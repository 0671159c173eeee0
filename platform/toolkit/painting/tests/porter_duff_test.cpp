// The compositing loops against QPainter's raster engine: for every mode, random premultiplied
// pixels (all alphas, including 0 and 255) must come out bit for bit as QPainter composites them,
// at offsets that place the source partly outside the target.

#include "toolkit/painting/porter_duff.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <optional>

#include <random>

namespace tk {
namespace porter_duff_test {

// Premultiplied pixels of random alpha, a quarter of them fully opaque or fully transparent;
// with `runs`, whether a pixel is opaque, transparent or neither is decided for runs of pixels
// (as the inside and outside of shapes are), so that whole groups of pixels are alike.
QImage randomImage(QSize size, std::uint32_t seed, bool runs = false)
{
    std::mt19937 random(seed);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    unsigned pick = 0;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (!runs || x % 11 == 0)
                pick = random() % (runs ? 3 : 8);
            const unsigned alpha = pick == 0 ? 0 : pick == 1 ? 255 : random() % 256;
            auto channel = [&] { return alpha == 0 ? 0u : unsigned(random() % (alpha + 1)); };
            line[x] = qRgba(int(channel()), int(channel()), int(channel()), int(alpha));
        }
    }
    return image;
}

QPainter::CompositionMode qtModeOf(PorterDuff mode)
{
    switch (mode) {
    case PorterDuff::sourceOver:
        return QPainter::CompositionMode_SourceOver;
    case PorterDuff::destinationOver:
        return QPainter::CompositionMode_DestinationOver;
    case PorterDuff::destinationIn:
        return QPainter::CompositionMode_DestinationIn;
    case PorterDuff::destinationOut:
        return QPainter::CompositionMode_DestinationOut;
    case PorterDuff::plus:
        return QPainter::CompositionMode_Plus;
    }
    return QPainter::CompositionMode_SourceOver;
}

void drawWithQt(QImage& target, QPoint at, const QImage& source, QPainter::CompositionMode mode)
{
    QPainter q(&target);
    q.setCompositionMode(mode);
    q.drawImage(at, source);
}

struct Placement {
    const char* name;
    QPoint at;
};

// Tall enough that Qt splits its own drawing into several segments.
const QSize kTarget(97, 301);
const QSize kSource(61, 257);
const Placement kPlacements[] = {
    {"inside", {9, 20}},
    {"past the top left", {-13, -40}},
    {"past the bottom right", {70, 200}},
    {"outside", {200, 0}},
};

TEST(PorterDuff, EveryModeMatchesQPainterBitForBit)
{
    for (PorterDuff mode :
         {PorterDuff::sourceOver, PorterDuff::destinationOver, PorterDuff::destinationIn,
          PorterDuff::destinationOut, PorterDuff::plus}) {
        for (const Placement& placement : kPlacements) {
            for (bool runs : {false, true}) {
                SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", " << placement.name
                                                << (runs ? ", runs" : ""));
                const QImage before = randomImage(kTarget, 1, runs);
                const QImage source = randomImage(kSource, 2, runs);
                QImage expected = before.copy();
                drawWithQt(expected, placement.at, source, qtModeOf(mode));
                QImage actual = before.copy();
                ASSERT_TRUE(canComposite(actual, source));
                compositePixels(actual, placement.at, source, mode);
                EXPECT_EQ(actual, expected);
            }
        }
    }
}

TEST(PorterDuff, CompositingWithinARectangleMatchesQPainterClippedToIt)
{
    const QRect clip(5, 31, 40, 200);
    const QImage before = randomImage(kTarget, 6, true);
    const QImage source = randomImage(kSource, 7, true);
    QImage expected = before.copy();
    {
        QPainter q(&expected);
        q.setClipRect(clip);
        q.drawImage(QPoint(9, 20), source);
    }
    QImage actual = before.copy();
    compositePixels(actual, {9, 20}, source, PorterDuff::sourceOver, clip);
    EXPECT_EQ(actual, expected);
}

// A shape filled in one colour from its coverage (Qt's fill of it in white) shows what Qt's fill
// of the shape shows, over any background, in opaque, translucent and faint colours, at
// fractions of a pixel, and within a clip.
TEST(PorterDuff, FillByCoverageMatchesQPainterFillingTheShape)
{
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(3.3, 2.6, 80.4, 230.2), 20, 20);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(-7.5, 40.25, 61.1, 61.1));
    struct Case {
        const char* name;
        const QPainterPath* shape;
        QColor color;
        std::optional<QRect> clip;
    };
    const Case cases[] = {
        {"opaque", &rounded, QColor(0x1E, 0x88, 0xE5), {}},
        {"translucent", &rounded, QColor(0x1E, 0x88, 0xE5, 0x80), {}},
        {"faint, as a highlight", &rounded, QColor(0xFF, 0xFF, 0xFF, 0x0A), {}},
        {"past the edge", &ellipse, QColor(0x67, 0x50, 0xA4, 0x14), {}},
        {"within a clip", &rounded, QColor(0xE5, 0x39, 0x35, 0xB3), QRect(10, 30, 41, 97)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage before = randomImage(kTarget, 8, true);
        QImage expected = before.copy();
        {
            QPainter q(&expected);
            if (c.clip)
                q.setClipRect(*c.clip);
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            q.setBrush(c.color);
            q.drawPath(*c.shape);
        }
        // The coverage as the rasteriser keeps it: the shape in white, placed one pixel in.
        const QPoint at(-9, 1);
        QImage white(kTarget + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        white.fill(Qt::transparent);
        {
            QPainter q(&white);
            q.setRenderHint(QPainter::Antialiasing);
            q.setPen(Qt::NoPen);
            q.setBrush(Qt::white);
            q.translate(-at.x(), -at.y());
            q.drawPath(*c.shape);
        }
        const QImage coverage = white.convertToFormat(QImage::Format_Alpha8);
        QImage actual = before.copy();
        fillByCoverage(actual, at, coverage, qPremultiply(c.color.rgba()),
                       c.clip.value_or(QRect(QPoint(0, 0), kTarget)));
        EXPECT_EQ(actual, expected);
    }
}

TEST(PorterDuff, FadeInMaskedMatchesMaskThenFadeOutThenPlus)
{
    for (const Placement& placement : kPlacements) {
        for (bool runs : {false, true}) {
            SCOPED_TRACE(testing::Message() << placement.name << (runs ? ", runs" : ""));
            const QImage before = randomImage(kTarget, 3, runs);
            const QImage content = randomImage(kSource, 4, runs);
            const QImage mask = randomImage(kSource, 5, runs);
            // The steps as the rasteriser drew them with QPainter.
            QImage masked = content.copy();
            drawWithQt(masked, {0, 0}, mask, QPainter::CompositionMode_DestinationIn);
            QImage expected = before.copy();
            drawWithQt(expected, placement.at, mask, QPainter::CompositionMode_DestinationOut);
            drawWithQt(expected, placement.at, masked, QPainter::CompositionMode_Plus);

            QImage actual = before.copy();
            fadeInMasked(actual, placement.at, content, mask);
            EXPECT_EQ(actual, expected);
        }
    }
}

TEST(PorterDuff, OnlyUnsharedPremultipliedImagesAreWrittenDirectly)
{
    QImage target(8, 8, QImage::Format_ARGB32_Premultiplied);
    const QImage source(4, 4, QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(canComposite(target, source));
    EXPECT_FALSE(canComposite(target, QImage(4, 4, QImage::Format_ARGB32)));
    QImage other(8, 8, QImage::Format_RGB32);
    EXPECT_FALSE(canComposite(other, source));
    // A shared image would detach on write, away from a painter drawing into it.
    const QImage sharer = target;
    EXPECT_FALSE(canComposite(target, source));
}

} // namespace porter_duff_test
} // namespace tk

/*
 * Exercises SVG decoding through inspectSvg, which reports a document's intrinsic size, and
 * decodeImage, which returns pixels. The documents are strings built in the tests, with flat
 * opaque fills, so a single pixel compared exactly shows whether a shape was drawn and in which
 * colour. Each result is asserted before it is dereferenced. Only the test for outside references
 * writes files, because its red bait must be there to be found.
 */
#include "toolkit/images/image_codec.h"
#include "toolkit/images/svg_renderer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace svg_test {

// Stops at the first match. An image without pixels gives false, so a caller expecting no match
// also has to check that something was drawn.
bool anyPixel(const QImage& image, const std::function<bool(QRgb)>& test)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

TEST(Svg, RendersAtTheTargetSizeKeepingTheAspect)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                           "<rect width='20' height='10' fill='#ff0000'/></svg>";
    auto info = inspectSvg(svg);
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_EQ(info->intrinsicSize, QSize(20, 10));

    // Only the width is asked for: 20 to 80 is a factor of 4, so the height follows as 10 * 4 =
    // 40.
    auto image = decodeImage(svg, DecodeOptions{.target = {80, std::nullopt}});
    ASSERT_TRUE(image) << image.error().message.toStdString();
    EXPECT_EQ(image->size(), QSize(80, 40));
    // The bottom right pixel of the 80x40 result is red only if the drawing was scaled along with
    // the canvas.
    EXPECT_EQ(image->pixel(79, 39), qRgb(255, 0, 0));
}

TEST(Svg, ViewBoxGivesTheSizeWithoutWidthAndHeight)
{
    // With no width or height, the size comes from the last two viewBox numbers, 24 and 12.
    auto info = inspectSvg("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 12'/>");
    ASSERT_TRUE(info) << info.error().message.toStdString();
    EXPECT_EQ(info->intrinsicSize, QSize(24, 12));
}

TEST(Svg, CurrentColorComesFromTheCaller)
{
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>"
                           "<rect width='4' height='4' fill='currentColor'/></svg>";
    auto tinted = decodeImage(svg, DecodeOptions{.svgCurrentColor = qRgb(0, 0, 255)});
    ASSERT_TRUE(tinted) << tinted.error().message.toStdString();
    EXPECT_EQ(tinted->pixel(2, 2), qRgb(0, 0, 255));
    // The same document without the option falls back to opaque black. qRgb sets full alpha, so an
    // undrawn transparent pixel would not compare equal.
    auto plain = decodeImage(svg, {});
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pixel(2, 2), qRgb(0, 0, 0));
}

// An SVG is data: whatever it names outside itself stays unread. A red picture next to the
// document, named by relative and absolute references, a red style sheet and a script that would
// turn a shape red must leave no trace. Each document draws a blue mark of its own, so a
// document that was not drawn at all cannot pass for a safe one.
TEST(Svg, NeverLoadsWhatTheDocumentReferencesOutsideItself)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(qRgb(255, 0, 0));
    const QString redPath = dir.filePath(QStringLiteral("red.png"));
    // The bait must really exist: with no file to load, the absence of red would prove nothing.
    ASSERT_TRUE(red.save(redPath));
    QFile css(dir.filePath(QStringLiteral("style.css")));
    ASSERT_TRUE(css.open(QIODevice::WriteOnly));
    css.write("rect { fill: #ff0000; }");
    // Closing flushes the rule to disk before any document is decoded.
    css.close();
    const QByteArray absolute = QUrl::fromLocalFile(redPath).toEncoded();
    const QByteArray cssUrl = QUrl::fromLocalFile(css.fileName()).toEncoded();
    // The blue mark is a path, which the style sheet's rule does not select.
    const QByteArray mark = "<path d='M0 0h2v2h-2z' fill='#0000ff'/>";
    const QByteArray open = "<svg xmlns='http://www.w3.org/2000/svg' "
                            "xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>";

    struct Case {
        const char* name;
        QByteArray svg;
    };
    // The rectangles have fill='none' and draw nothing themselves. A style sheet rule outranks
    // that attribute, so a loaded sheet or a script that ran would show as red.
    const Case cases[] = {
        {"relative image",
         open + "<image width='8' height='8' xlink:href='red.png'/>" + mark + "</svg>"},
        {"absolute xlink image",
         open + "<image width='8' height='8' xlink:href='" + absolute + "'/>" + mark + "</svg>"},
        {"absolute image",
         open + "<image width='8' height='8' href='" + absolute + "'/>" + mark + "</svg>"},
        {"style sheet instruction",
         "<?xml version='1.0'?><?xml-stylesheet href='" + cssUrl + "' type='text/css'?>" + open +
             "<rect width='8' height='8' fill='none'/>" + mark + "</svg>"},
        {"style import", open + "<style>@import url('" + cssUrl +
                             "');</style><rect width='8' height='8' fill='none'/>" + mark +
                             "</svg>"},
        {"xinclude", "<svg xmlns='http://www.w3.org/2000/svg' "
                     "xmlns:xi='http://www.w3.org/2001/XInclude' width='8' height='8'>"
                     "<xi:include href='" +
                         absolute + "' parse='xml'/>" + mark + "</svg>"},
        {"script", open + "<rect id='target' width='8' height='8' fill='none'/>" + mark +
                       "<script>document.getElementById('target').setAttribute('fill',"
                       "'#ff0000')</script></svg>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = decodeImage(c.svg, {});
        ASSERT_TRUE(image) << image.error().message.toStdString();
        // The mark covers 0 to 2 on both axes, so (1, 1) lies inside it. It comes after the bait
        // in each document and would hide red at this spot, which is why the next check scans the
        // whole image.
        EXPECT_EQ(image->pixel(1, 1), qRgb(0, 0, 255)) << "the document itself was drawn";
        EXPECT_FALSE(anyPixel(*image, [](QRgb p) { return qRed(p) > 0 && qAlpha(p) > 0; }))
            << c.svg.constData();
    }
}

TEST(Svg, InlineDataImagesStillDraw)
{
    // The buffer writes straight into this array. The inner scope ends the buffer before the bytes
    // are read.
    QByteArray png;
    {
        QImage red(2, 2, QImage::Format_ARGB32);
        red.fill(qRgb(255, 0, 0));
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    // Here the picture travels inside the document, so nothing outside is read. It is 2x2
    // stretched to 8x8, and (4, 4) turns red only if it was scaled.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                           "<image width='8' height='8' href='data:image/png;base64," +
                           png.toBase64() + "'/></svg>";
    auto image = decodeImage(svg, {});
    ASSERT_TRUE(image) << image.error().message.toStdString();
    EXPECT_EQ(image->pixel(4, 4), qRgb(255, 0, 0));
}

} // namespace svg_test
} // namespace tk

/*
 * Checks how paintImage turns its parameters into draw commands, without rendering pixels. Most
 * cases record into a Canvas and look for source and destination rectangles in the text dump of
 * the resulting display list, so a change to the dump's wording or its two decimals breaks them as
 * well. The remaining cases cover when two decoration images count as equal and how repeat names
 * are parsed.
 */
#include "toolkit/images/decoration_image.h"
#include "toolkit/images/paint_image.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"

#include <gtest/gtest.h>

namespace tk {
// Named rather than anonymous: unity builds compile test files together.
namespace paint_image_test {

// One flat colour is enough: the cases look at the image's size and where it is placed, not at its
// pixels.
QImage image(int width, int height)
{
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    result.fill(qRgb(10, 20, 30));
    return result;
}

// Paints into a fresh canvas on each call, so the text holds the commands of this one image and
// they can be counted.
QString dump(const PaintImageParams& params)
{
    Canvas canvas;
    paintImage(canvas, params);
    return canvas.finish()->dump();
}

// A 40 x 20 image in a 100 x 100 box at (0, 0).
TEST(PaintImage, FitsAndAlignsInTheBox)
{
    struct Case {
        const char* name;
        std::optional<BoxFit> fit;
        Alignment alignment;
        const char* expected;
    };
    // Contain scales by the smaller of 100/40 and 100/20, which is 2.5, giving 100 x 50 with 25
    // left above when centred. Cover and fitHeight scale by 5 to 200 x 100, twice the box's width,
    // so only 20 source columns are drawn: columns 10 to 30 for the centred cover, 0 to 20 for
    // fitHeight at the top left. What overflows is cut from the source rectangle, and the
    // destination stays inside the box.
    const Case cases[] = {
        {"default scaleDown keeps a small image's size, centred", std::nullopt, Alignment::center(),
         "drawImageRect 40x20 src=0.00,0.00,40.00,20.00 dst=30.00,40.00,70.00,60.00"},
        {"contain", BoxFit::contain, Alignment::center(),
         "drawImageRect 40x20 src=0.00,0.00,40.00,20.00 dst=0.00,25.00,100.00,75.00"},
        {"contain at the bottom right", BoxFit::contain, Alignment::bottomRight(),
         "drawImageRect 40x20 src=0.00,0.00,40.00,20.00 dst=0.00,50.00,100.00,100.00"},
        {"fill", BoxFit::fill, Alignment::center(),
         "drawImageRect 40x20 src=0.00,0.00,40.00,20.00 dst=0.00,0.00,100.00,100.00"},
        {"fitHeight overflows and is clipped", BoxFit::fitHeight, Alignment::topLeft(),
         "drawImageRect 40x20 src=0.00,0.00,20.00,20.00 dst=0.00,0.00,100.00,100.00"},
        {"cover takes the middle of the source", BoxFit::cover, Alignment::center(),
         "drawImageRect 40x20 src=10.00,0.00,30.00,20.00 dst=0.00,0.00,100.00,100.00"},
        {"none at the top left", BoxFit::none, Alignment::topLeft(),
         "drawImageRect 40x20 src=0.00,0.00,40.00,20.00 dst=0.00,0.00,40.00,20.00"},
    };
    for (const Case& c : cases) {
        PaintImageParams params;
        params.rect = Rect::fromLTWH(0, 0, 100, 100);
        params.image = image(40, 20);
        params.fit = c.fit;
        params.alignment = c.alignment;
        const QString text = dump(params);
        EXPECT_TRUE(text.contains(QLatin1StringView(c.expected))) << c.name << "\n"
                                                                  << text.toStdString();
    }
}

// With two image pixels to a logical one, 40 x 20 becomes 20 x 10. No fit is given, so the small
// image is not enlarged to fill the box.
TEST(PaintImage, ScaleMakesTheImageSmallerInLogicalPixels)
{
    PaintImageParams params;
    params.rect = Rect::fromLTWH(0, 0, 100, 100);
    params.image = image(40, 20);
    params.scale = 2;
    params.alignment = Alignment::topLeft();
    EXPECT_TRUE(dump(params).contains(u"dst=0.00,0.00,20.00,10.00")) << dump(params).toStdString();
}

// Tiles 40 wide start at 0, 40 and 80, so three cover the width of 100. The last one reaches to
// 120, which is why the clip to the box is needed. The box is 30 high and a tile 20, yet repeatX
// adds no second row.
TEST(PaintImage, RepeatTilesTheWholeBoxInsideAClip)
{
    PaintImageParams params;
    params.rect = Rect::fromLTWH(0, 0, 100, 30);
    params.image = image(40, 20);
    params.repeat = ImageRepeat::repeatX;
    params.alignment = Alignment::topLeft();
    const QString text = dump(params);
    EXPECT_TRUE(text.contains(u"clipRect 0.00,0.00,100.00,30.00")) << text.toStdString();
    EXPECT_EQ(text.count(u"drawImageRect"), 3) << text.toStdString();
    EXPECT_TRUE(text.contains(u"dst=80.00,0.00,120.00,20.00")) << text.toStdString();
}

// The slice from 10 to 20 on both axes cuts the image into nine parts of 10 x 10. The corners keep
// that size, so in a 100 x 60 box the middle gets 100 - 20 = 80 by 60 - 20 = 40, from (10, 10) to
// (90, 50).
TEST(PaintImage, CenterSliceKeepsTheCornersAndStretchesTheMiddle)
{
    PaintImageParams params;
    params.rect = Rect::fromLTWH(0, 0, 100, 60);
    params.image = image(30, 30);
    params.centerSlice = Rect::fromLTWH(10, 10, 10, 10);
    const QString text = dump(params);
    EXPECT_EQ(text.count(u"drawImageRect"), 9) << text.toStdString();
    EXPECT_TRUE(text.contains(u"src=0.00,0.00,10.00,10.00 dst=0.00,0.00,10.00,10.00"));
    EXPECT_TRUE(text.contains(u"src=10.00,10.00,20.00,20.00 dst=10.00,10.00,90.00,50.00"));
    EXPECT_TRUE(text.contains(u"src=20.00,20.00,30.00,30.00 dst=90.00,50.00,100.00,60.00"));
}

TEST(PaintImage, MirrorsInRightToLeftAndCarriesOpacityAndFilter)
{
    PaintImageParams params;
    params.rect = Rect::fromLTWH(0, 0, 100, 100);
    params.image = image(40, 20);
    params.alignment = Alignment::topLeft();
    params.flipHorizontally = true;
    params.opacity = 0.5;
    params.filterQuality = FilterQuality::high;
    Canvas canvas;
    paintImage(canvas, params);
    const auto list = canvas.finish();
    // Mirrored about the box's middle: the top-left image lands at the right edge.
    EXPECT_TRUE(list->dump().contains(u"transform -1.00,")) << list->dump().toStdString();
    // Points into the operations owned by the list, so the list must stay alive while it is used.
    // If there were several image draws, the last would be the one checked.
    const DrawImageRectOp* draw = nullptr;
    for (const DisplayOp& op : list->ops())
        if (const auto* found = std::get_if<DrawImageRectOp>(&op))
            draw = found;
    ASSERT_TRUE(draw);
    // Half of 255 is 127.5, which is rounded up to 128.
    EXPECT_EQ(draw->paint.color.alpha(), 128);
    EXPECT_EQ(draw->paint.filterQuality, FilterQuality::high);
}

// Covering this box with 1 x 1 tiles would take ten thousand million draws. The count must be
// exactly kMaxImageTiles, so painting stops at the budget and does not skip the image altogether.
TEST(PaintImage, ATinyImageRepeatedOverAHugeBoxStopsAtTheTileBudget)
{
    PaintImageParams params;
    params.rect = Rect::fromLTWH(0, 0, 100000, 100000);
    params.image = image(1, 1);
    params.repeat = ImageRepeat::repeat;
    params.alignment = Alignment::topLeft();
    const QString text = dump(params);
    EXPECT_EQ(text.count(u"drawImageRect"), kMaxImageTiles);
}

// Two memory images are equal when they share the same buffer, not when the contents match:
// otherBuffer holds the same three letters in another allocation and must differ. A change of fit
// alone also makes the decorations unequal.
TEST(DecorationImageEquality, ComparesProviderAndEveryPaintSetting)
{
    const auto bytes = std::make_shared<const QByteArray>("png");
    const auto a = ProviderDecorationImage::make({.image = MemoryImage::make(bytes)});
    const auto same = ProviderDecorationImage::make({.image = MemoryImage::make(bytes)});
    const auto otherBuffer = ProviderDecorationImage::make(
        {.image = MemoryImage::make(std::make_shared<const QByteArray>("png"))});
    const auto otherFit =
        ProviderDecorationImage::make({.image = MemoryImage::make(bytes), .fit = BoxFit::cover});
    EXPECT_TRUE(a->equals(*same));
    EXPECT_FALSE(a->equals(*otherBuffer));
    EXPECT_FALSE(a->equals(*otherFit));
}

TEST(PaintImage, RepeatNamesParse)
{
    EXPECT_EQ(parseImageRepeat(QStringLiteral("repeat")), ImageRepeat::repeat);
    EXPECT_EQ(parseImageRepeat(QStringLiteral("repeatX")), ImageRepeat::repeatX);
    EXPECT_EQ(parseImageRepeat(QStringLiteral("repeatY")), ImageRepeat::repeatY);
    // Names are case-sensitive, and one that is not recognised gives noRepeat rather than an
    // error.
    EXPECT_EQ(parseImageRepeat(QStringLiteral("RepeatX")), ImageRepeat::noRepeat);
}

} // namespace paint_image_test
} // namespace tk

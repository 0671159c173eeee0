/*
 * Draws on a Canvas, takes the recorded ops with finish() and checks the resulting display list
 * through its text dump or its bounds. The dump has one op per line in call order, so comparing it
 * pins both the order and the arguments. finish() also closes open saves and empties the canvas. A
 * list that holds a PictureLayer refers to the layer itself, so a picture set later shows up in a
 * list finished earlier.
 */
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"

#include <gtest/gtest.h>

#include <QPainterPath>

namespace tk {
namespace {

const Color blue(0xFF2196F3);

TEST(Canvas, RecordsOpsAndDumpsThemOnePerLine)
{
    Canvas canvas;
    canvas.save();
    canvas.translate(10, 20);
    canvas.clipRRect(RRect::fromRectAndRadius(Rect::fromLTWH(0, 0, 100, 50), Radius::circular(8)));
    canvas.drawRect(Rect::fromLTWH(0, 0, 100, 50), Paint::fill(blue));
    canvas.drawLine({0, 0}, {5, 5}, Paint::stroke(Color(0xFF000000), 2));
    canvas.restore();
    // Alpha 128 is 0x80, hence the layer's paint #80000000 in the dump.
    canvas.saveLayerAlpha(std::nullopt, 128);
    canvas.drawArc(Rect::fromLTWH(0, 0, 10, 10), 0, 1.5, true, Paint::fill(blue));
    canvas.restore();

    EXPECT_EQ(
        canvas.finish()->dump(),
        QStringLiteral("save\n"
                       "translate 10.00 20.00\n"
                       "clipRRect 0.00,0.00,100.00,50.00 r=8.00 aa\n"
                       "drawRect 0.00,0.00,100.00,50.00 fill #ff2196f3\n"
                       "drawLine 0.00,0.00 -> 5.00,5.00 stroke 2.00 #ff000000\n"
                       "restore\n"
                       "saveLayer unbounded fill #80000000\n"
                       "drawArc 0.00,0.00,10.00,10.00 start=0.00 sweep=1.50 center fill #ff2196f3\n"
                       "restore"));
}

TEST(Canvas, BoundsFollowTransformsAndClips)
{
    Canvas canvas;
    canvas.translate(100, 0);
    canvas.scale(2, 2);
    canvas.drawRect(Rect::fromLTWH(0, 0, 10, 10), Paint::fill(blue));
    canvas.clipRect(Rect::fromLTWH(0, 0, 5, 5));
    canvas.drawRect(Rect::fromLTWH(0, 0, 1000, 1000), Paint::fill(blue));
    const auto list = canvas.finish();
    // The first rect scales to 20 by 20 and moves to x 100..120. The second is cut by the clip to
    // 100..110, inside the first, so a clip that was ignored would show as far larger bounds.
    EXPECT_EQ(list->bounds(), Rect::fromLTRB(100, 0, 120, 20));
}

TEST(Canvas, UnbalancedSavesAndRestoresAreRepaired)
{
    Canvas canvas;
    canvas.restore(); // nothing to restore: ignored
    canvas.save();
    canvas.save();
    canvas.drawOval(Rect::fromLTWH(0, 0, 1, 1), Paint::fill(blue));
    // The stray restore must not count as -1, or this would be 1 and finish() would add one
    // restore too few.
    EXPECT_EQ(canvas.saveCount(), 2);
    const QString dump = canvas.finish()->dump();
    EXPECT_EQ(dump.count(u"save"), 2);
    EXPECT_EQ(dump.count(u"restore"), 2);
    EXPECT_TRUE(canvas.isEmpty()) << "finish() leaves the canvas empty";
}

TEST(Canvas, LayersDumpTheirCurrentPicture)
{
    auto layer = std::make_shared<PictureLayer>();
    Canvas inner;
    inner.drawRect(Rect::fromLTWH(0, 0, 4, 4), Paint::fill(blue));
    layer->setPicture(inner.finish());

    Canvas outer;
    outer.drawLayer(layer, {10, 10}, Rect::fromLTWH(0, 0, 4, 4));
    const auto list = outer.finish();
    EXPECT_EQ(list->dump(), u"layer at 10.00,10.00\n  drawRect 0.00,0.00,4.00,4.00 fill #ff2196f3");

    Canvas replacement;
    replacement.drawOval(Rect::fromLTWH(0, 0, 4, 4), Paint::fill(blue));
    layer->setPicture(replacement.finish());
    EXPECT_TRUE(list->dump().contains(u"drawOval")) << "the outer list shows the new picture";
}

} // namespace
} // namespace tk

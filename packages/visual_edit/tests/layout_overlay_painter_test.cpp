/*
 * Tests the painters of the layout overlay and the dotted canvas by what they draw, not by pixels.
 * A painter draws into a recording canvas, the finished display list is dumped as text with one
 * operation to a line, and the tests count lines by their prefix. Changes to the dump format or to
 * the choice of drawing operation therefore reach these expectations too. Labels, dot pitch and
 * repaint decisions are plain functions and are checked directly.
 */
#include "visual_edit/layout_overlay_painter.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/display_list.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorl {
namespace {

using namespace Qt::Literals::StringLiterals;

const OverlayPalette kPalette{tk::Color(0xFF3366FF), tk::Color(0xFFFF8800), tk::Color(0xFFFFFFFF)};

QStringList dump(const LayoutOverlayPainter& painter, tk::Size size = {400, 400})
{
    tk::Canvas canvas;
    painter.paint(canvas, size);
    return canvas.finish()->dump().split(u'\n', Qt::SkipEmptyParts);
}

// Matches by prefix, so an operation name may be followed by coordinates to pin down one
// particular line. "drawRect" does not count "drawRRect" lines, because the two differ at the
// sixth letter.
int count(const QStringList& lines, const QString& op)
{
    int n = 0;
    for (const QString& line : lines)
        n += line.trimmed().startsWith(op) ? 1 : 0;
    return n;
}

TEST(LayoutOverlayPainter, LabelsTheSelectionInDesignUnits)
{
    // The rect is in view pixels and is divided by the scale: 200 / 0.5 = 400 and 100 / 0.5 = 200.
    // A scale of 0 cannot divide, so the size is shown unchanged.
    EXPECT_EQ(LayoutOverlayPainter::selectionLabel(u"Column"_s, QRectF(0, 0, 200, 100), 0.5),
              u"Column · 400×200"_s);
    EXPECT_EQ(LayoutOverlayPainter::selectionLabel(u"Text"_s, QRectF(0, 0, 33, 10), 0),
              u"Text · 33×10"_s);
}

TEST(LayoutOverlayPainter, DrawsTheAxisMarkOnlyOnRowsOfSixteenPixelsAndMore)
{
    // The limit is inclusive: 15 px draws no lines, 16 px draws the full mark of five.
    for (const auto& [width, lines] : {std::pair{15.0, 0}, std::pair{16.0, 5}}) {
        OverlayPaintInput input;
        input.selectedRect = QRectF(10, 40, width, 30);
        input.selectedLabel = u"Row"_s;
        EXPECT_EQ(count(dump(LayoutOverlayPainter(kPalette, input)), u"drawLine"_s), lines) << width;
    }
}

TEST(LayoutOverlayPainter, HoverEqualToTheSelectionDrawsNothingExtra)
{
    OverlayPaintInput input;
    input.selectedRect = QRectF(10, 40, 50, 30);
    input.highlightedRect = input.selectedRect;
    const QStringList lines = dump(LayoutOverlayPainter(kPalette, input));
    // The single drawRect is the selection frame; an equal hover frame on top would make it two.
    EXPECT_EQ(count(lines, u"drawRect"_s), 1) << lines.join(u'\n').toStdString();
}

TEST(LayoutOverlayPainter, DropTargetBarAtTheFirstEdgeWithoutGapOrBetweenChildrenWithIt)
{
    DropTarget target;
    target.rect = QRectF(0, 0, 100, 300);
    target.childRects = {QRectF(0, 0, 100, 100), QRectF(0, 110, 100, 90)};
    // Slot 0 has no child before it, so the bar lies on the container's top edge, and no rounded
    // rect accompanies it.
    target.index = 0;
    OverlayPaintInput input;
    input.dropTarget = target;
    QStringList lines = dump(LayoutOverlayPainter(kPalette, input));
    EXPECT_EQ(count(lines, u"drawLine 0.00,0.00 -> 100.00,0.00"_s), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(count(lines, u"drawRRect"_s), 0);

    // Slot 1 lies between a child ending at 100 and one starting at 110, so the bar is centred at
    // 105. The space between them also gets one rounded rect.
    input.dropTarget->index = 1;
    lines = dump(LayoutOverlayPainter(kPalette, input));
    EXPECT_EQ(count(lines, u"drawLine 0.00,105.00 -> 100.00,105.00"_s), 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(count(lines, u"drawRRect"_s), 1);

    // Without children there is no edge to place a bar on, and a round mark takes its place.
    // Either a circle or an oval operation is accepted.
    input.dropTarget->childRects = {};
    lines = dump(LayoutOverlayPainter(kPalette, input));
    EXPECT_EQ(count(lines, u"drawCircle"_s) + count(lines, u"drawOval"_s), 1)
        << lines.join(u'\n').toStdString();
}

TEST(LayoutOverlayPainter, RepaintsOnlyWhenSomethingDrawnDiffers)
{
    OverlayPaintInput input;
    input.selectedRect = QRectF(1, 2, 3, 4);
    const LayoutOverlayPainter painter(kPalette, input);
    // Equality is judged by value: a second painter with the same palette and input needs no
    // repaint, while a new ghost or accent colour does.
    EXPECT_FALSE(painter.shouldRepaint(LayoutOverlayPainter(kPalette, input)));
    OverlayPaintInput moved = input;
    moved.ghostRect = QRectF(0, 0, 1, 1);
    EXPECT_TRUE(painter.shouldRepaint(LayoutOverlayPainter(kPalette, moved)));
    OverlayPalette other = kPalette;
    other.accent = tk::Color(0xFF000000);
    EXPECT_TRUE(painter.shouldRepaint(LayoutOverlayPainter(other, input)));
}

TEST(DottedCanvasPainter, DoublesASmallPitchAndDrawsOnlyTheBackgroundAtScaleZero)
{
    // At scale 0.25 the 24 px pitch shrinks to 6, which is too dense and is doubled to 12. Scale 0
    // has no pitch at all, hence the empty result.
    EXPECT_EQ(DottedCanvasPainter::dotPitch(0.25), 12.0);
    EXPECT_EQ(DottedCanvasPainter::dotPitch(1), 24.0);
    EXPECT_FALSE(DottedCanvasPainter::dotPitch(0));
    tk::Canvas zero;
    DottedCanvasPainter(tk::Color(0xFF101010), tk::Color(0xFF808080), 0).paint(zero, {100, 100});
    // The one remaining operation is the background fill.
    EXPECT_EQ(zero.finish()->dump().split(u'\n', Qt::SkipEmptyParts).size(), 1);
    tk::Canvas dotted;
    DottedCanvasPainter(tk::Color(0xFF101010), tk::Color(0xFF808080), 1).paint(dotted, {48, 30});
    // The first dot sits half a pitch in, so a second row would need y = 36, outside the height of
    // 30. The third line is the fill.
    const QStringList lines = dotted.finish()->dump().split(u'\n', Qt::SkipEmptyParts);
    // Dots at 12 and 36 across, 12 down: two.
    EXPECT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
}


TEST(DottedCanvasPainter, AHugeAreaKeepsItsDotsWithinTheBudgetAndAnEndlessOneGetsOnlyTheFill)
{
    const auto lines = [](tk::Size size) {
        tk::Canvas canvas;
        DottedCanvasPainter(tk::Color(0xFF101010), tk::Color(0xFF808080), 1).paint(canvas, size);
        return canvas.finish()->dump().split(u'\n', Qt::SkipEmptyParts);
    };
    // A board of some hundred artboards: 24-pixel dots would be about 17 million.
    const QStringList huge = lines({100000, 100000});
    EXPECT_LE(count(huge, u"drawOval"_s), int(DottedCanvasPainter::kMaxCanvasDots));
    // Each doubling of the pitch leaves about a quarter of the dots. Stopping at the first pitch
    // that fits therefore keeps more than a quarter of the budget.
    EXPECT_GT(count(huge, u"drawOval"_s), int(DottedCanvasPainter::kMaxCanvasDots / 4))
        << "the pitch doubles only as far as needed";
    // An infinite width has no finite number of dots, so only the fill is drawn.
    EXPECT_EQ(lines({std::numeric_limits<double>::infinity(), 100}).size(), 1);
}

} // namespace
} // namespace quorl

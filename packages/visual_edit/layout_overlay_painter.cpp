/*
 * Paints the editing overlay and the dotted background with direct canvas calls. The overlay's
 * paint() works only from its palette and input and goes from bottom to top: hover, selection,
 * padding handles, drop target, ghost. Rectangles are drawn in the view pixels they arrive in; the
 * scale serves only to turn sizes and gaps into the design units written in labels. Label boxes
 * are measured from laid-out text, and labelBox() shares that measurement with the drawing.
 * Repainting hangs on the value comparison of the inputs, so a field that paint() starts to use
 * must also be compared there.
 */
#include "visual_edit/layout_overlay_painter.h"

#include "visual_edit/overlay_geometry.h"

#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/painting/paint.h"
#include "toolkit/text/paragraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorl {

namespace {

using tk::Canvas;
using tk::Color;
using tk::Offset;
using tk::Paint;
using tk::PaintStyle;
using tk::Rect;
using tk::StrokeCap;

const Color kWhite(0xFFFFFFFF);

Rect toRect(const QRectF& r)
{
    return Rect::fromLTWH(r.left(), r.top(), r.width(), r.height());
}

Paint stroke(Color color, double width, StrokeCap cap = StrokeCap::butt)
{
    Paint paint = Paint::stroke(color, width);
    paint.strokeCap = cap;
    return paint;
}

// Laying out at infinite width keeps the text from wrapping, so maxIntrinsicWidth() is the width a
// box needs. The layout has to come before the callers measure or paint the paragraph.
std::unique_ptr<tk::Paragraph> layoutText(const QString& text, double size, int weight)
{
    tk::TextStyle style;
    style.color = kWhite;
    style.fontSize = size;
    style.fontWeight = weight;
    auto paragraph =
        std::make_unique<tk::Paragraph>(tk::TextSpan{.text = text, .style = style}, tk::ParagraphStyle{});
    paragraph->layout(0, std::numeric_limits<double>::infinity());
    return paragraph;
}

// The one place that sets the label font, so that drawLabel and labelBox measure alike.
std::unique_ptr<tk::Paragraph> labelText(const QString& text)
{
    return layoutText(text, 8, 700);
}

// With text 10 high and a rectangle at top 40, the box starts at 27, is 13 high and ends exactly
// on the edge. At top 5 the wanted -8 is clamped to 0 and the box overlaps the rectangle. For a
// negative top the inner max keeps the upper bound at 0, as std::clamp needs bounds in order.
QRectF labelBoxOf(const QRectF& rect, tk::Paragraph& paragraph)
{
    const double height = paragraph.height();
    const double top = std::clamp(rect.top() - height - 3, 0.0, std::max(0.0, rect.top()));
    return QRectF(rect.left(), top, paragraph.maxIntrinsicWidth() + 6, height + 3);
}

// White bold text on a box of `color`, just above the rectangle (inside it at the top edge).
void drawLabel(Canvas& canvas, const QRectF& rect, const QString& text, Color color)
{
    const std::unique_ptr<tk::Paragraph> paragraph = labelText(text);
    const Rect box = toRect(labelBoxOf(rect, *paragraph));
    canvas.drawRRect(tk::RRect::fromRectXY(box, 2, 2), Paint::fill(color));
    // Half of the 6 and 3 that labelBoxOf adds to the text size, which centres the text in its
    // box.
    paragraph->paint(canvas, Offset{box.left + 3, box.top + 1.5});
}

// Draws a double-headed arrow 14 long in the middle of the rectangle, and nothing when either side
// is under 16, where it would hardly fit.
void drawAxis(Canvas& canvas, const QRectF& rect, bool horizontal, Color color)
{
    if (rect.width() < 16 || rect.height() < 16)
        return;
    const Paint paint = stroke(color.withOpacity(0.7), 1, StrokeCap::round);
    const QPointF c = rect.center();
    const Offset along = horizontal ? Offset{1, 0} : Offset{0, 1};
    const Offset across = horizontal ? Offset{0, 1} : Offset{1, 0};
    const Offset centre{c.x(), c.y()};
    const Offset start = centre - along * 7;
    const Offset end = centre + along * 7;
    canvas.drawLine(start, end, paint);
    // Each head has two barbs running back towards the centre. For a horizontal axis centred at
    // (50, 20), the start tip is (43, 20) and its barbs end at (46, 23) and (46, 17).
    for (const auto& [tip, back] : {std::pair{start, along}, std::pair{end, along * -1}}) {
        canvas.drawLine(tip, tip + back * 3 + across * 3, paint);
        canvas.drawLine(tip, tip + back * 3 - across * 3, paint);
    }
}

void drawDropTarget(Canvas& canvas, const DropTarget& target, double scale,
                    const OverlayPalette& palette)
{
    const Color color = target.sameParent ? palette.primary : palette.accent;
    canvas.drawRect(toRect(target.rect), stroke(color, 2));
    const std::vector<QRectF>& children = target.childRects;
    const int n = int(children.size());
    // Without children there is no place between them to mark, so a dot in the centre stands in
    // for the bar.
    if (n == 0) {
        const QPointF c = target.rect.center();
        canvas.drawCircle(Offset{c.x(), c.y()}, 4, Paint::fill(color));
        return;
    }
    const int i = target.index;
    double lowest = 0;
    double highest = 0;
    double at = 0;
    if (target.horizontal) {
        // The index is the slot the element would take: 0 lies before the first child, n after the
        // last. Between two children the bar sits halfway, so a right edge at 40 and a left edge
        // at 52 put it at 46.
        at = i <= 0 ? children.front().left()
             : i >= n ? children.back().right()
                      : (children[std::size_t(i - 1)].right() + children[std::size_t(i)].left()) / 2;
        // Starts from the first child and not from the initial 0, which would stretch the bar to
        // the view's origin. The bar then spans the children's whole extent across the axis.
        lowest = children.front().top();
        highest = children.front().bottom();
        for (const QRectF& child : children) {
            lowest = std::min(lowest, child.top());
            highest = std::max(highest, child.bottom());
        }
    } else {
        at = i <= 0 ? children.front().top()
             : i >= n ? children.back().bottom()
                      : (children[std::size_t(i - 1)].bottom() + children[std::size_t(i)].top()) / 2;
        lowest = children.front().left();
        highest = children.front().right();
        for (const QRectF& child : children) {
            lowest = std::min(lowest, child.left());
            highest = std::max(highest, child.right());
        }
    }
    const Offset a = target.horizontal ? Offset{at, lowest} : Offset{lowest, at};
    const Offset b = target.horizontal ? Offset{at, highest} : Offset{highest, at};
    const Paint bar = stroke(color, 3, StrokeCap::round);
    canvas.drawLine(a, b, bar);
    // The ticks run along the layout axis, at right angles to the bar, and cap both of its ends.
    const Offset tick = target.horizontal ? Offset{5, 0} : Offset{0, 5};
    for (const Offset end : {a, b})
        canvas.drawLine(end - tick, end + tick, bar);
    // The first and last slots have a child on one side only, so there is no gap to measure.
    if (i <= 0 || i >= n)
        return;
    const QRectF& before = children[std::size_t(i - 1)];
    const QRectF& after = children[std::size_t(i)];
    const double gap = std::round((target.horizontal ? after.left() - before.right()
                                                     : after.top() - before.bottom()) /
                                  unitDivisor(scale));
    // Touching or overlapping children get no number, nor does a gap that rounds to 0. Written as
    // a negation, the test also turns away NaN before the cast to an integer.
    if (!(gap > 0))
        return;
    const std::unique_ptr<tk::Paragraph> paragraph = layoutText(QString::number(qint64(gap)), 9, 600);
    const double width = paragraph->maxIntrinsicWidth() + 6;
    const double height = paragraph->height() + 2;
    // The number's box is centred on the bar and covers its middle, so it has to be painted after
    // the bar.
    const Offset middle{(a.dx + b.dx) / 2, (a.dy + b.dy) / 2};
    const Rect box = Rect::fromLTWH(middle.dx - width / 2, middle.dy - height / 2, width, height);
    canvas.drawRRect(tk::RRect::fromRectXY(box, 2, 2), Paint::fill(color));
    paragraph->paint(canvas, Offset{box.left + 3, box.top + 1});
}

} // namespace

bool operator==(const OverlayPaintInput& a, const OverlayPaintInput& b)
{
    // Drop targets compare by every field here: a moved child moves the bar.
    auto sameTarget = [](const std::optional<DropTarget>& x, const std::optional<DropTarget>& y) {
        // Once both are known to be present or absent alike, an empty x means that both are empty,
        // and neither is dereferenced.
        if (x.has_value() != y.has_value())
            return false;
        return !x || (*x == *y && x->rect == y->rect && x->childRects == y->childRects &&
                      x->horizontal == y->horizontal && x->fromIndex == y->fromIndex);
    };
    return sameTarget(a.dropTarget, b.dropTarget) && a.scale == b.scale &&
           a.highlightedRect == b.highlightedRect && a.hoverRect == b.hoverRect &&
           a.hoverLabel == b.hoverLabel && a.selectedRect == b.selectedRect &&
           a.selectedLabel == b.selectedLabel && a.paddingRect == b.paddingRect &&
           a.ghostRect == b.ghostRect && a.ghostLabel == b.ghostLabel;
}

// ---- Overlay

LayoutOverlayPainter::LayoutOverlayPainter(OverlayPalette palette, OverlayPaintInput input)
    : m_palette(palette)
    , m_input(std::move(input))
{}

// Each side is divided and rounded separately: 800 by 400 view pixels with a divisor of 2 read
// "400×200".
QString LayoutOverlayPainter::selectionLabel(const QString& name, const QRectF& rect, double scale)
{
    const double s = unitDivisor(scale);
    return name + QStringLiteral(" · ") + QString::number(qint64(std::round(rect.width() / s))) +
           QStringLiteral("×") + QString::number(qint64(std::round(rect.height() / s)));
}

// Matches the painted box only for the very string that is painted; for a selection that is the
// result of selectionLabel, not the bare type name.
QRectF LayoutOverlayPainter::labelBox(const QRectF& rect, const QString& text)
{
    return labelBoxOf(rect, *labelText(text));
}

void LayoutOverlayPainter::paint(tk::Canvas& canvas, tk::Size) const
{
    const OverlayPaintInput& in = m_input;
    const Color primary = m_palette.primary;
    // A hovered rectangle takes precedence over a highlighted one, and only the hovered one can
    // carry a label.
    const std::optional<QRectF> hover = in.hoverRect ? in.hoverRect : in.highlightedRect;
    // The selected element gets no second outline or label when it is also hovered.
    if (hover && hover != in.selectedRect) {
        canvas.drawRect(toRect(*hover), stroke(primary.withOpacity(0.6), 1.5));
        if (in.hoverRect && in.hoverLabel)
            drawLabel(canvas, *hover, *in.hoverLabel, primary);
    }
    if (in.selectedRect) {
        canvas.drawRect(toRect(*in.selectedRect), stroke(primary, 2));
        if (in.selectedLabel) {
            drawLabel(canvas, *in.selectedRect,
                      selectionLabel(*in.selectedLabel, *in.selectedRect, in.scale), primary);
            // Compares the bare type name, before the size is added to it.
            if (*in.selectedLabel == QLatin1String("Row"))
                drawAxis(canvas, *in.selectedRect, true, primary);
            else if (*in.selectedLabel == QLatin1String("Column"))
                drawAxis(canvas, *in.selectedRect, false, primary);
        }
    }
    if (in.paddingRect) {
        const QRectF& r = *in.paddingRect;
        // One 8 by 8 handle sits centred on the middle of each edge. For a rectangle 100 wide and
        // 60 high at the origin they lie around (50, 0), (50, 60), (0, 30) and (100, 30).
        for (const QPointF middle : {QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()),
                                     QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y())}) {
            const Rect square = Rect::fromLTWH(middle.x() - 4, middle.y() - 4, 8, 8);
            canvas.drawRect(square, Paint::fill(primary));
            canvas.drawRect(square, stroke(m_palette.backgroundPage, 1.5));
        }
    }
    if (in.dropTarget)
        drawDropTarget(canvas, *in.dropTarget, in.scale, m_palette);
    if (in.ghostRect) {
        const tk::RRect ghost = tk::RRect::fromRectXY(toRect(*in.ghostRect), 3, 3);
        canvas.drawRRect(ghost, Paint::fill(primary.withOpacity(0.12)));
        canvas.drawRRect(ghost, stroke(primary.withOpacity(0.9), 1.5));
        // A label of "?" is treated like a missing one: the ghost is drawn without text.
        if (in.ghostLabel && *in.ghostLabel != QLatin1String("?"))
            drawLabel(canvas, *in.ghostRect, *in.ghostLabel, primary);
    }
}

bool LayoutOverlayPainter::shouldRepaint(const LayoutOverlayPainter& old) const
{
    return !(m_palette == old.m_palette) || !(m_input == old.m_input);
}

// ---- Dotted canvas

DottedCanvasPainter::DottedCanvasPainter(tk::Color background, tk::Color dot, double scale)
    : m_background(background)
    , m_dot(dot)
    , m_scale(scale)
{}

// At scale 0.2 the pitch goes from 4.8 over 9.6 to 19.2. Zero and negative values must be turned
// away before the loop, because doubling never brings them up to 12.
std::optional<double> DottedCanvasPainter::dotPitch(double scale)
{
    double pitch = 24 * scale;
    if (!std::isfinite(pitch) || !(pitch > 0))
        return std::nullopt;
    while (pitch < 12)
        pitch *= 2;
    return pitch;
}

void DottedCanvasPainter::paint(tk::Canvas& canvas, tk::Size size) const
{
    canvas.drawRect(Rect::fromLTWH(0, 0, size.width, size.height), Paint::fill(m_background));
    const std::optional<double> pitch = dotPitch(m_scale);
    // An unbounded size keeps just the background fill; the loops below would not end on it.
    if (!pitch || !std::isfinite(size.width * size.height))
        return;
    // A huge area (a board of many artboards) keeps its look at a wider pitch rather than
    // recording millions of dots.
    double spacing = *pitch;
    // Each doubling cuts the count to a quarter. An area of 12000 by 8000 at pitch 12 would hold
    // about 666,667 dots; at 24 it holds about 166,667 and passes.
    while ((size.width / spacing) * (size.height / spacing) > kMaxCanvasDots)
        spacing *= 2;
    const Paint dot = Paint::fill(m_dot);
    // Starting half a step in leaves an even margin at the left and top edges, with no dots cut by
    // them.
    for (double y = spacing / 2; y < size.height; y += spacing)
        for (double x = spacing / 2; x < size.width; x += spacing)
            canvas.drawCircle(Offset{x, y}, 1, dot);
}

// The size is not compared because the painter does not hold it; paint() receives it on each call.
bool DottedCanvasPainter::shouldRepaint(const DottedCanvasPainter& old) const
{
    return m_background != old.m_background || m_dot != old.m_dot || m_scale != old.m_scale;
}

} // namespace quorl

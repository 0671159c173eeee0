/*
 * Works out the rectangles of a selection and of the caret from a laid-out paragraph, then draws
 * them. The rectangles stay in paragraph coordinates until the paint functions shift them by the
 * offset. Selection heights come from the line a box sits on, and caret measures that are negative
 * or not finite are replaced before use.
 */
#include "toolkit/rendering/text_selection_painting.h"

#include "toolkit/foundation/rrect.h"
#include "toolkit/painting/canvas.h"
#include "toolkit/text/paragraph.h"

#include <algorithm>
#include <cmath>

namespace tk {

namespace {

// The line whose vertical span holds `y`, or null.
const LineMetrics* lineAt(const Paragraph& paragraph, double y)
{
    // The half-unit slack absorbs rounding but makes neighbouring lines overlap, and the first
    // match wins: with lines at 0 to 20 and 20 to 40, a `y` of 20.2 gives the first.
    for (const LineMetrics& line : paragraph.lineMetrics()) {
        if (y >= line.top - 0.5 && y < line.top + line.height + 0.5)
            return &line;
    }
    return nullptr;
}

// A finite, non-negative length, or `fallback`.
double sane(double value, double fallback)
{
    return std::isfinite(value) && value >= 0 ? value : fallback;
}

} // namespace

std::vector<Rect> selectionRects(const Paragraph& paragraph, int start, int end,
                                 const SelectionBoxStyle& style)
{
    std::vector<Rect> rects;
    const auto boxes = paragraph.boxesForRange(start, end);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        Rect rect = boxes[i].rect;
        // Looks up the line by the box's centre, which stays clear of the line edges. Without a
        // line the box keeps its own rectangle, whatever the style.
        const LineMetrics* line = lineAt(paragraph, rect.center().dy);
        if (line) {
            switch (style.heightStyle) {
            case BoxHeightStyle::tight:
                // Uses the line's ascent and descent, not the box's, so runs of different font
                // sizes on one line are highlighted at one height.
                rect.top = line->baseline - line->ascent;
                rect.bottom = line->baseline + line->descent;
                break;
            case BoxHeightStyle::max:
            case BoxHeightStyle::strut:
            case BoxHeightStyle::includeLineSpacingMiddle:
            case BoxHeightStyle::includeLineSpacingTop:
            case BoxHeightStyle::includeLineSpacingBottom:
                rect.top = line->top;
                rect.bottom = line->top + line->height;
                break;
            }
            // A line the selection runs past ends at the paragraph's edge.
            const bool runsOn = i + 1 < boxes.size() || style.continuesAfter;
            if (style.widthStyle == BoxWidthStyle::max && runsOn)
                rect.right = std::max(rect.right, paragraph.width());
        }
        rects.push_back(rect);
    }
    return rects;
}

Rect caretRectFor(const Paragraph& paragraph, int offset, const CaretStyle& style)
{
    const Rect line = paragraph.caretRect(offset);
    const double lineHeight = line.bottom - line.top;
    const double height = std::min(sane(style.height.value_or(lineHeight), lineHeight),
                                   lineHeight > 0 ? lineHeight : 1e4);
    const double width = sane(style.width, 2.0);
    const double top = line.top + (lineHeight - height) / 2;
    return Rect::fromLTWH(line.left, top, width, height);
}

void paintSelection(Canvas& canvas, const Paragraph& paragraph, int start, int end, Offset offset,
                    const SelectionBoxStyle& style)
{
    // An empty or reversed range draws nothing; selectionRects() makes no such check itself.
    if (start >= end)
        return;
    Paint fill;
    fill.color = style.color;
    for (const Rect& rect : selectionRects(paragraph, start, end, style))
        canvas.drawRect(rect.shift(offset), fill);
}

void paintCaret(Canvas& canvas, const Paragraph& paragraph, int textOffset, Offset offset,
                const CaretStyle& style)
{
    // Clamping alone would let NaN through, so an opacity that is not finite counts as fully
    // shown.
    const double opacity = std::isfinite(style.opacity) ? std::clamp(style.opacity, 0.0, 1.0) : 1;
    if (opacity <= 0)
        return;
    Paint fill;
    fill.color = style.color.withOpacity(style.color.opacity() * opacity);
    const Rect bar = caretRectFor(paragraph, textOffset, style).shift(offset);
    const double radius = sane(style.radius.value_or(0), 0);
    canvas.drawRRect(RRect::fromRectAndRadius(bar, Radius::circular(radius)), fill);
}

} // namespace tk

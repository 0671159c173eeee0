/*
 * Sizes and paints text through one Paragraph object, obtained on first use and dropped when the
 * text or style changes. Layout, dry layout and intrinsic heights all lay out that same object,
 * each with its own constraints. Whatever reads its geometry afterwards therefore goes through
 * paragraph(), which lays it out again for the box's real constraints.
 */
#include "toolkit/rendering/paragraph_box.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/rendering/painting_context.h"
#include "toolkit/text/paragraph_cache.h"

namespace tk {

RenderParagraph::RenderParagraph(TextSpan text, ParagraphStyle style)
    : m_text(std::move(text))
    , m_style(std::move(style))
{}

void RenderParagraph::setText(const TextSpan& text)
{
    if (text == m_text)
        return;
    m_text = text;
    // The held paragraph was made from the old text; dropping it makes obtainParagraph() fetch one
    // for the new text.
    m_paragraph.reset();
    markNeedsLayout();
}

void RenderParagraph::setStyle(const ParagraphStyle& style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_paragraph.reset();
    markNeedsLayout();
}

Paragraph& RenderParagraph::obtainParagraph()
{
    if (!m_paragraph)
        m_paragraph = ParagraphCache::current().obtain(m_text, m_style, {});
    return *m_paragraph;
}

Paragraph& RenderParagraph::layoutFor(const BoxConstraints& constraints)
{
    Paragraph& p = obtainParagraph();
    // An ellipsis needs a finite width to cut at, even without soft wrapping. Otherwise unwrapped
    // text is laid out with no width limit, and the box is narrowed afterwards by constrain().
    const bool wraps = m_style.softWrap || m_style.overflow == TextOverflow::ellipsis;
    p.layout(constraints.minWidth, wraps ? constraints.maxWidth : kInfinity);
    return p;
}

Paragraph& RenderParagraph::paragraph()
{
    return layoutFor(constraints());
}

void RenderParagraph::performLayout()
{
    setSize(constraints().constrain(layoutFor(constraints()).size()));
}

Size RenderParagraph::computeDryLayout(const BoxConstraints& constraints)
{
    return constraints.constrain(layoutFor(constraints).size());
}

double RenderParagraph::computeMinIntrinsicWidth(double)
{
    return obtainParagraph().minIntrinsicWidth();
}

double RenderParagraph::computeMaxIntrinsicWidth(double)
{
    return obtainParagraph().maxIntrinsicWidth();
}

// Lays the paragraph out at the given width with no height limit, which leaves it in that state
// until the next layoutFor().
double RenderParagraph::computeMinIntrinsicHeight(double width)
{
    return layoutFor(BoxConstraints{0, width, 0, kInfinity}).height();
}

double RenderParagraph::computeMaxIntrinsicHeight(double width)
{
    return computeMinIntrinsicHeight(width);
}

std::optional<double> RenderParagraph::computeDistanceToActualBaseline(TextBaseline baseline)
{
    const Paragraph& p = paragraph();
    return baseline == TextBaseline::alphabetic ? p.alphabeticBaseline() : p.ideographicBaseline();
}

bool RenderParagraph::hitTestSelf(Offset)
{
    return true;
}

void RenderParagraph::paint(PaintingContext& context, Offset offset)
{
    Paragraph& p = paragraph();
    // The text's own width and height are compared as well, because the box was constrained after
    // the text was laid out: unwrapped text 240 wide in a box of 100 must be clipped.
    const bool clips =
        m_style.overflow != TextOverflow::visible &&
        (p.hasVisualOverflow() || p.width() > size().width || p.height() > size().height);
    if (!clips) {
        p.paint(context.canvas(), offset);
        return;
    }
    Canvas& canvas = context.canvas();
    canvas.save();
    canvas.clipRect(Rect::fromOffsetAndSize(offset, size()));
    p.paint(canvas, offset);
    canvas.restore();
}

} // namespace tk

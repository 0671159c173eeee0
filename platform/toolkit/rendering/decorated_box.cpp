/*
 * Paints a decoration over the box's own rectangle, before or after the child according to the
 * position. The setters ignore equal values and otherwise ask for a repaint rather than a layout,
 * since what they store is read in painting and hit testing.
 */
#include "toolkit/rendering/decorated_box.h"

#include "toolkit/foundation/issues.h"
#include "toolkit/rendering/painting_context.h"

namespace tk {

void RenderDecoratedBox::setDecoration(DecorationPtr decoration)
{
    if (sameDecoration(m_decoration, decoration))
        return;
    m_decoration = std::move(decoration);
    const QString problems = m_decoration ? m_decoration->problems().join(u"; ") : QString();
    // The same problem text is not reported twice in a row. Setting no decoration, or one without
    // problems, stores an empty text, so a later report of the same problems goes out again.
    if (!problems.isEmpty() && problems != m_reportedProblems)
        reportIssue(IssueKind::Paint, typeName() + u": " + problems);
    m_reportedProblems = problems;
    markNeedsPaint();
}

void RenderDecoratedBox::setPosition(DecorationPosition position)
{
    if (m_position == position)
        return;
    m_position = position;
    markNeedsPaint();
}

void RenderDecoratedBox::setTextDirection(TextDirection direction)
{
    if (m_textDirection == direction)
        return;
    m_textDirection = direction;
    markNeedsPaint();
}

void RenderDecoratedBox::setAnimatesImages(bool animates)
{
    if (animates == m_animatesImages)
        return;
    m_animatesImages = animates;
    markNeedsPaint();
}

void RenderDecoratedBox::paint(PaintingContext& context, Offset offset)
{
    const Rect rect = Rect::fromOffsetAndSize(offset, size());
    // Handed on at paint time rather than in the setter, so a decoration set later gets the
    // current flag as well.
    if (m_decoration)
        m_decoration->setImagesAnimating(m_animatesImages);
    if (m_decoration && m_position == DecorationPosition::background)
        m_decoration->paint(context.canvas(), rect, m_textDirection);
    RenderProxyBox::paint(context, offset);
    if (m_decoration && m_position == DecorationPosition::foreground)
        m_decoration->paint(context.canvas(), rect, m_textDirection);
}

bool RenderDecoratedBox::hitTestSelf(Offset position)
{
    return m_decoration && m_decoration->hitTest(size(), position, m_textDirection);
}

} // namespace tk

/*
 * Paints the base decoration with a dashed outline on top, and compares two such decorations by
 * value.
 */
#include "render/dashed_decoration.h"

#include "toolkit/painting/canvas.h"
#include "toolkit/painting/qt_conversions.h"

#include <QPainterPath>

namespace quorl {

void QuorlDashedDecoration::paint(tk::Canvas& canvas, const tk::Rect& rect,
                                  tk::TextDirection direction) const
{
    m_base->paint(canvas, rect, direction);
    const double width = m_side.width;
    // The comparisons are negated so that a NaN size or width also stops here, as a zero or
    // negative one does.
    if (!(rect.width() > 0) || !(rect.height() > 0) || m_side.isNone() || !(width > 0))
        return;
    const tk::Rect outline = rect.deflate(width / 2);
    if (outline.isEmpty())
        return;
    QPainterPath path;
    if (m_borderRadius) {
        // A side 4 wide on a 100 x 50 box gives a 96 x 46 outline; with a radius of 10, the second
        // deflate makes it 92 x 42 with a radius of 8.
        path = tk::rrectPath(m_borderRadius->toRRect(outline).deflate(width / 2));
    } else {
        path.addRect(tk::toQRectF(outline));
    }
    // paintDashedOutline strokes the whole outline when the pattern would not advance, so
    // painting always ends.
    tk::paintDashedOutline(canvas, path, m_side, m_dashLength, m_dashGap);
}

bool QuorlDashedDecoration::equals(const tk::Decoration& other) const
{
    const auto* that = dynamic_cast<const QuorlDashedDecoration*>(&other);
    return that && tk::sameDecoration(m_base, that->m_base) && m_side == that->m_side &&
           m_dashLength == that->m_dashLength && m_dashGap == that->m_dashGap &&
           m_borderRadius == that->m_borderRadius;
}

} // namespace quorl

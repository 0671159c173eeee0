/*
 * Lays out and paints text in two ways that share one stored layout, m_layout. Outside scene
 * placement, layout() measures the text against the constraints and paint() draws that result.
 * Placed in a scene, layout() only claims the box, and paint() lays the text out again in scene
 * units each time. Since spokenChars() reads the text held by m_layout, it has to be called after
 * the layout step.
 */
#include "render/motion/text_component.h"

#include "render/builder_kinds.h"
#include "render/values/enum_parsers.h"

#include <algorithm>

namespace quorl {

QString QuorlText::text() const
{
    const std::optional<QString> shown =
        params()->positionalCount() > 0 ? params()->get<QString>(Value(std::int64_t(0)))
                                        : std::nullopt;
    // Only a missing text is an error; an empty one is returned as it is.
    if (!shown)
        throw QuorlBuildFailure(u"*Text needs its text: *Text 'Hello'"_qs);
    return *shown;
}

QuorlTextLook QuorlText::look(const QuorlCoordSpace* space) const
{
    // Without a space, lengths pass through unscaled.
    const auto w = [space](double x) { return space ? space->w(x) : x; };
    const auto h = [space](double y) { return space ? space->h(y) : y; };
    QuorlTextLook look;
    look.style.color = params()->getColor(Value(u"color"_qs)).value_or(tk::Color(0xFF000000));
    // "size" is read only for text placed in a scene; otherwise the style's own font size is left
    // alone.
    if (space)
        look.style.fontSize = h(number(u"size", 0));
    if (const std::optional<QString> weight = params()->get<QString>(Value(u"weight"_qs)))
        look.style.fontWeight = QuorlValueParser::parseFontWeight(*weight);
    if (const std::optional<QString> family = params()->get<QString>(Value(u"fontFamily"_qs)))
        look.style.fontFamily = *family;
    if (const std::optional<tk::Color> shadow = params()->getColor(Value(u"shadowColor"_qs))) {
        const Value offset = params()->get<Value>(Value(u"shadowOffset"_qs)).value_or(Value());
        double dx = 0;
        double dy = 0;
        // One number shifts both axes, so 2 gives (2, 2). In a list, missing or non-numeric
        // entries count as 0, so [3] gives (3, 0).
        if (offset.isNumber()) {
            dx = dy = offset.toNumber();
        } else if (offset.isList()) {
            const ValueList& items = *offset.toList();
            dx = !items.empty() && items[0].isNumber() ? items[0].toNumber() : 0;
            dy = items.size() > 1 && items[1].isNumber() ? items[1].toNumber() : 0;
        }
        look.style.shadows = std::vector<tk::TextShadow>{
            {.color = *shadow, .offset = {w(dx), h(dy)}, .blurRadius = h(number(u"shadowBlur", 0))}};
    }
    look.strokeColor = params()->getColor(Value(u"strokeColor"_qs));
    look.strokeWidth = h(number(u"strokeWidth", 0));
    look.strokeFirst = params()->getValue<QString>(Value(u"paintOrder"_qs)) == u"stroke";
    if (const std::optional<tk::Color> spoken = params()->getColor(Value(u"spokenColor"_qs)))
        look.spokenStyle = tk::TextStyle{.color = *spoken};
    const QString align = params()->getValue<QString>(Value(u"align"_qs));
    look.align = align == u"center" ? tk::TextAlign::center
                 : align == u"right" ? tk::TextAlign::right
                                     : tk::TextAlign::left;
    return look;
}

std::optional<double> QuorlText::spokenChars() const
{
    return QuorlTextLayout::spokenChars(m_layout.text(), optionalNumber(u"now"),
                                        params()->get<Value>(Value(u"words"_qs)).value_or(Value()),
                                        optionalNumber(u"sweep"));
}

std::pair<std::optional<QuorlEdgeInsets>, std::optional<tk::Size>>
QuorlText::layout(const tk::BoxConstraints& constraints)
{
    if (scenePlaced()) {
        const bool bounded = constraints.hasBoundedWidth() && constraints.hasBoundedHeight();
        return {std::nullopt, bounded ? tk::Size{constraints.maxWidth, constraints.maxHeight}
                                      : constraints.constrain(tk::Size{0, 0})};
    }
    const double minimum = std::max(0.0, constraints.minWidth);
    // Keeps the range valid when the maximum is below the minimum.
    const double maximum = std::max(minimum, constraints.maxWidth);
    const QuorlTextLook shown = look(nullptr);
    m_layout.layout(text(), shown, maximum < tk::kInfinity ? std::optional(maximum) : std::nullopt);
    // The first pass finds the natural width. Only text narrower than the minimum is laid out
    // again: with a minimum of 200, text 120 wide gets a second pass and text 250 wide does not.
    if (m_layout.width() < minimum)
        m_layout.layout(text(), shown, maximum < tk::kInfinity ? std::optional(maximum) : std::nullopt,
                        minimum);
    return {std::nullopt, m_layout.size()};
}

tk::Offset QuorlText::layoutInScene(const QuorlCoordSpace& space) const
{
    const std::optional<double> maxWidth = optionalNumber(u"maxWidth");
    const QuorlTextLook shown = look(&space);
    m_layout.layout(text(), shown, maxWidth ? std::optional(space.w(*maxWidth)) : std::nullopt);
    tk::Offset anchor = space.point(number(u"x", 0), number(u"y", 0));
    // x marks the left edge, the middle or the right edge, depending on the alignment. With x
    // mapped to 100 and text 80 wide, the left edge is at 100, 60 or 20.
    if (shown.align == tk::TextAlign::center)
        anchor.dx -= m_layout.width() / 2;
    else if (shown.align == tk::TextAlign::right)
        anchor.dx -= m_layout.width();
    return anchor;
}

void QuorlText::paint(tk::Canvas& canvas, const QuorlEdgeInsets& insets, tk::Size size)
{
    if (!scenePlaced()) {
        if (m_layout.isLaidOut())
            m_layout.paint(canvas, insets.offset(), spokenChars());
        return;
    }
    // Must precede spokenChars(), which would otherwise count against the text of an earlier
    // layout.
    const tk::Offset at =
        layoutInScene(QuorlCoordSpace::of(*params(), insets.offset(), size, space));
    m_layout.paint(canvas, at, spokenChars());
}

std::optional<tk::Rect> QuorlText::paintedBounds(tk::Offset origin, tk::Size size) const
{
    // In a scene only layoutInScene() fills m_layout, so there are no bounds until the text has
    // been painted once. After that the probe lays it out anew for the given size.
    if (!scenePlaced() || !m_layout.isLaidOut())
        return std::nullopt;
    const tk::Offset at = layoutInScene(QuorlCoordSpace::of(*params(), origin, size, space));
    return tk::Rect::fromLTWH(at.dx, at.dy, m_layout.width(), m_layout.size().height);
}

} // namespace quorl

/*
 * Builds an icon as one line of text in an icon font, centred in a square box. The factories only
 * pair the text that selects the glyph with a font family; build() then settles size, colour and
 * opacity from the icon's own props first and the inherited theme second. With no icon or an empty
 * glyph it still returns the square, so the layout does not shift.
 */
#include "toolkit/widgets/icon.h"

#include "toolkit/text/font_registry.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/icon_theme.h"
#include "toolkit/widgets/layout_views.h"
#include "toolkit/widgets/text_views.h"

namespace tk {

IconData IconData::codePoint(char32_t codePoint, QString fontFamily)
{
    // The length 1 is needed because a single code point has no terminator. Above U+FFFF the glyph
    // becomes a surrogate pair, two QChars.
    return {QString::fromUcs4(&codePoint, 1), std::move(fontFamily)};
}

IconData IconData::ligature(QString name, QString fontFamily)
{
    return {std::move(name), std::move(fontFamily)};
}

IconData IconData::material(QString ligatureName)
{
    return ligature(std::move(ligatureName), kMaterialIconsFamily);
}

IconData IconData::lucide(char32_t codePoint)
{
    return IconData::codePoint(codePoint, kLucideFamily);
}

ViewPtr Icon::build(BuildContext& context) const
{
    const IconThemeData theme = IconTheme::of(context);
    const double size = m_props.size.value_or(theme.size.value_or(24));
    if (!m_props.icon || m_props.icon->glyph.isEmpty())
        return SizedBox::square(size);
    Color color = m_props.color.value_or(theme.color.value_or(Color(0xFF000000)));
    // The theme's opacity multiplies the colour's own, even a colour set on the icon: 0.5 under
    // 0.5 gives 0.25.
    if (theme.opacity && *theme.opacity < 1)
        color = color.withOpacity(color.opacity() * *theme.opacity);
    const TextDirection direction =
        m_props.textDirection ? *m_props.textDirection : Directionality::of(context);
    // The glyph is never scaled with the text size setting: an icon keeps its box.
    ViewPtr glyph = make<RichText>(
        {.text = TextSpan{.text = m_props.icon->glyph,
                          .style = TextStyle{.inherit = false,
                                             .color = color,
                                             .fontFamily = m_props.icon->fontFamily,
                                             .fontSize = size,
                                             .height = 1.0},
                          // An icon without a label says nothing (not its glyph).
                          .semanticsLabel = m_props.semanticLabel.value_or(QString())},
         .textDirection = direction,
         .overflow = TextOverflow::visible});
    return make<SizedBox>({.width = size, .height = size, .child = make<Center>({.child = glyph})});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::Icon)

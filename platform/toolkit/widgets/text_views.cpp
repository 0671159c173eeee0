/*
 * Turns text properties into a paragraph render object. Text settles its optional settings against
 * the inherited defaults and the media settings, then builds a RichText from the result. RichText
 * creates a RenderParagraph and on later updates pushes the new text and style into that same
 * object.
 */
#include "toolkit/widgets/text_views.h"

#include "toolkit/rendering/paragraph_box.h"
#include "toolkit/widgets/default_text_style.h"
#include "toolkit/widgets/directionality.h"
#include "toolkit/widgets/media_query.h"

namespace tk {

// RichText

ParagraphStyle RichText::paragraphStyle(BuildContext& context) const
{
    // Used for both creation and update, so the two cannot drift apart. Directionality is
    // consulted only when no direction was given.
    return ParagraphStyle{.textAlign = m_props.textAlign,
                          .textDirection = m_props.textDirection ? *m_props.textDirection
                                                                 : Directionality::of(context),
                          .maxLines = m_props.maxLines,
                          .overflow = m_props.overflow,
                          .softWrap = m_props.softWrap,
                          .widthBasis = m_props.textWidthBasis,
                          .strut = m_props.strutStyle,
                          .textScaler = m_props.textScaler};
}

std::unique_ptr<RenderObject> RichText::createRenderObject(BuildContext& context) const
{
    return std::make_unique<RenderParagraph>(m_props.text, paragraphStyle(context));
}

void RichText::updateRenderObject(BuildContext& context, RenderObject& renderObject) const
{
    auto& paragraph = renderObjectAs<RenderParagraph>(renderObject);
    paragraph.setText(m_props.text);
    paragraph.setStyle(paragraphStyle(context));
}

// Text

ViewPtr Text::rich(TextSpan span)
{
    return rich(std::move(span), Props{});
}

ViewPtr Text::rich(TextSpan span, Props props)
{
    props.span = std::move(span);
    return make<Text>(std::move(props));
}

// Same order as in build: the string first, then the span's text.
std::optional<QString> Text::shownText() const
{
    return m_props.data + (m_props.span ? m_props.span->toPlainText() : QString());
}

ViewPtr Text::build(BuildContext& context) const
{
    const DefaultTextStyle::Props defaults = DefaultTextStyle::of(context);
    TextStyle style = defaults.style;
    if (m_props.style)
        style = m_props.style->mergedOver(defaults.style);
    // Runs after the merge, so it also raises a weight set by this view's own style. It never
    // lowers one: 400 becomes 700, 900 stays 900.
    if (MediaQuery::boldTextOf(context))
        style.fontWeight = std::max(style.fontWeight.value_or(TextDefaults::fontWeight), 700);
    // The extra span becomes a child of the root span, which carries the merged style.
    TextSpan span{.text = m_props.data, .style = style, .semanticsLabel = m_props.semanticsLabel};
    if (m_props.span)
        span.children.push_back(*m_props.span);
    // The view's own property wins over the inherited default. Overflow has a step in between, the
    // merged style's overflow, and an alignment set nowhere ends as start.
    return make<RichText>(
        {.text = std::move(span),
         .textAlign = m_props.textAlign.value_or(defaults.textAlign.value_or(TextAlign::start)),
         .textDirection = m_props.textDirection,
         .softWrap = m_props.softWrap.value_or(defaults.softWrap),
         .overflow = m_props.overflow.value_or(style.overflow.value_or(defaults.overflow)),
         .textScaler = m_props.textScaler.value_or(MediaQuery::textScalerOf(context)),
         .maxLines = m_props.maxLines ? m_props.maxLines : defaults.maxLines,
         .strutStyle = m_props.strutStyle.value_or(StrutStyle{}),
         .textWidthBasis = m_props.textWidthBasis.value_or(defaults.textWidthBasis)});
}

} // namespace tk

TK_DEFINE_VIEW_FACTORY(tk::RichText)
TK_DEFINE_VIEW_FACTORY(tk::Text)

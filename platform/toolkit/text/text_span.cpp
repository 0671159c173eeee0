/*
 * Walks a span tree depth first, a span's own text before its children's, to join the text, hand
 * out styled runs or hash the content.
 */
#include "toolkit/text/text_span.h"

#include <QHash>

namespace tk {

QString TextSpan::toPlainText() const
{
    QString out = text;
    for (const TextSpan& child : children)
        out += child.toPlainText();
    return out;
}

void TextSpan::visitStyledRuns(
    const TextStyle& base, const std::function<void(const QString&, const TextStyle&)>& visit) const
{
    // Becomes the children's base, so a child without a style looks like its parent.
    const TextStyle resolved = style ? style->mergedOver(base) : base;
    if (!text.isEmpty())
        visit(text, resolved);
    for (const TextSpan& child : children)
        child.visitStyledRuns(resolved, visit);
}

std::size_t TextSpan::hash() const
{
    std::size_t h = qHash(text);
    // Unset fields add a fixed number, keeping each field's place in the mix.
    h = h * 31 + (style ? style->hash() : 7);
    h = h * 31 + (semanticsLabel ? qHash(*semanticsLabel) : 11);
    for (const TextSpan& child : children)
        h = h * 131 + child.hash();
    return h;
}

} // namespace tk

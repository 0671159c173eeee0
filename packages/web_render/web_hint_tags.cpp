/*
 * Decides by lookup in a fixed list whether a tag name may be chosen. A name that is not listed is
 * refused, so an unknown or misspelt element is turned down by default.
 */
#include "web_render/web_hint_tags.h"

#include <QSet>
#include <QString>

namespace quorl {

bool isAllowedHintTag(QStringView tag)
{
    // Built on the first call and only read afterwards; C++ makes the initialisation of a local
    // static safe across threads. Entries must be lower case, because the lookup lowers the tag
    // first: an entry "Section" could never match.
    static const QSet<QString> names = {
        // flow: sections, grouping and headings
        QStringLiteral("div"), QStringLiteral("section"), QStringLiteral("article"),
        QStringLiteral("aside"), QStringLiteral("nav"), QStringLiteral("header"),
        QStringLiteral("footer"), QStringLiteral("main"), QStringLiteral("address"),
        QStringLiteral("search"), QStringLiteral("hgroup"), QStringLiteral("p"),
        QStringLiteral("blockquote"), QStringLiteral("figure"), QStringLiteral("figcaption"),
        QStringLiteral("ul"), QStringLiteral("ol"), QStringLiteral("li"), QStringLiteral("dl"),
        QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("menu"), QStringLiteral("pre"),
        QStringLiteral("details"), QStringLiteral("summary"), QStringLiteral("fieldset"),
        QStringLiteral("legend"), QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("h3"),
        QStringLiteral("h4"), QStringLiteral("h5"), QStringLiteral("h6"),
        // phrasing
        QStringLiteral("span"), QStringLiteral("a"), QStringLiteral("abbr"), QStringLiteral("b"),
        QStringLiteral("bdi"), QStringLiteral("bdo"), QStringLiteral("cite"),
        QStringLiteral("code"), QStringLiteral("data"), QStringLiteral("del"),
        QStringLiteral("dfn"), QStringLiteral("em"), QStringLiteral("i"), QStringLiteral("ins"),
        QStringLiteral("kbd"), QStringLiteral("label"), QStringLiteral("mark"), QStringLiteral("q"),
        QStringLiteral("s"), QStringLiteral("samp"), QStringLiteral("small"),
        QStringLiteral("strong"), QStringLiteral("sub"), QStringLiteral("sup"),
        QStringLiteral("time"), QStringLiteral("u"), QStringLiteral("var"),
        QStringLiteral("button"), QStringLiteral("output")};
    // The set is keyed by QString, so the view is copied before the lookup. "SECTION" matches
    // "section", but nothing is trimmed: "div" with a leading blank is refused.
    return names.contains(tag.toString().toLower());
}

} // namespace quorl

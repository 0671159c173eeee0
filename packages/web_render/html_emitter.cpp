/*
 * Prints a node tree as HTML in one recursive walk, while the CSS that cannot sit in the tags goes
 * to a second buffer. A first pass counts canonical style texts over the tree and names a class
 * for the repeated ones; it leaves two tables, node to text and text to class, which the printing
 * reads to choose between a class and an inline style. Without that pass the styles print inline.
 * The printing also changes the tree: nodes may gain an id or lose styles to an id rule. The class
 * pass therefore comes first, on the same tree, with the nodes kept at their addresses.
 */
#include "web_render/html_emitter.h"

#include "base/number_text.h"
#include "web_render/css_class_names.h"
#include "web_render/html_text.h"
#include "web_render/web_node.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// The leading letter keeps the id usable in a plain "#" selector, where a digit may not come
// first: 12 becomes "r12".
QString idText(std::int64_t id)
{
    return QStringLiteral("r") + intToText(id);
}

// The joiner stands between declarations, the terminator after each one. A blank and ";" give "a:
// 1; b: 2;", while "; " and an empty terminator give "a: 1; b: 2". An empty map gives an empty
// text.
QString declarations(const OrderedTextMap& styles, QStringView joiner, QStringView terminator)
{
    QString out;
    bool first = true;
    for (const auto& [property, value] : styles) {
        if (!first)
            out += joiner;
        first = false;
        out += property + QStringLiteral(": ") + value + terminator;
    }
    return out;
}

// For these names emitInto sends the value through safeUrl before escaping it; escaping alone
// would leave a script address working.
bool isUrlAttribute(QStringView name)
{
    return name == u"href" || name == u"src" || name == u"poster" || name == u"action" ||
           name == u"formaction";
}

// These elements have no content and take no closing tag; a browser would read "</br>" as a second
// line break.
bool isVoidTag(QStringView tag)
{
    return tag == u"img" || tag == u"input" || tag == u"br" || tag == u"hr";
}

// Elements that are phrasing content: white space between them shows as a blank.
bool isPhrasingTag(QStringView tag)
{
    static const QSet<QString> names = {
        QStringLiteral("span"),     QStringLiteral("a"),      QStringLiteral("em"),
        QStringLiteral("strong"),   QStringLiteral("b"),      QStringLiteral("i"),
        QStringLiteral("u"),        QStringLiteral("s"),      QStringLiteral("code"),
        QStringLiteral("kbd"),      QStringLiteral("samp"),   QStringLiteral("var"),
        QStringLiteral("mark"),     QStringLiteral("small"),  QStringLiteral("sub"),
        QStringLiteral("sup"),      QStringLiteral("abbr"),   QStringLiteral("cite"),
        QStringLiteral("q"),        QStringLiteral("dfn"),    QStringLiteral("time"),
        QStringLiteral("data"),     QStringLiteral("del"),    QStringLiteral("ins"),
        QStringLiteral("bdi"),      QStringLiteral("bdo"),    QStringLiteral("br"),
        QStringLiteral("wbr"),      QStringLiteral("img"),    QStringLiteral("input"),
        QStringLiteral("label"),    QStringLiteral("button"), QStringLiteral("select"),
        QStringLiteral("textarea"), QStringLiteral("output"), QStringLiteral("svg")};
    return names.contains(tag.toString());
}

// Elements whose content is phrasing content, written as one run.
bool holdsPhrasing(QStringView tag)
{
    static const QSet<QString> names = {
        QStringLiteral("p"),          QStringLiteral("h1"),     QStringLiteral("h2"),
        QStringLiteral("h3"),         QStringLiteral("h4"),     QStringLiteral("h5"),
        QStringLiteral("h6"),         QStringLiteral("pre"),    QStringLiteral("dt"),
        QStringLiteral("figcaption"), QStringLiteral("legend"), QStringLiteral("summary"),
        QStringLiteral("caption")};
    // A phrasing element counts as a holder too, so the content of a span inside a paragraph also
    // prints as one run.
    return names.contains(tag.toString()) || isPhrasingTag(tag);
}

void appendClosingTag(QString& out, const QString& tag)
{
    out += QLatin1String("</");
    out += tag;
    out += u'>';
}

// Inline styles would win over such rules in the stylesheet, so these nodes need their base styles
// in CSS: as a class, or through hoistRuledStyles.
bool hasRuledStyles(const WebNode& node)
{
    return !node.mediaStyles.empty() || !node.containerStyles.empty();
}

// Walks parent before children and lists the texts in order of first sight; `position` maps a text
// to its index in that list. The class names follow the list, because the order of a hash would
// not be the same on each run.
void collectStyleCounts(const WebNode& node, std::vector<std::pair<QString, int>>& counts,
                        QHash<QString, qsizetype>& position, QSet<QString>& forced,
                        QHash<const WebNode*, QString>& textOf)
{
    // Nodes whose style stays inline are not counted: they could not use the class, and would lift
    // a text with one real user to a count of two.
    if (!node.styles.empty() && !HtmlEmitter::keepsInlineStyles(node)) {
        const QString text = HtmlEmitter::canonicalStyle(node);
        textOf.insert(&node, text);
        const auto found = position.constFind(text);
        if (found == position.constEnd()) {
            // The size before the append is the index of the new entry, so the first text gets 0.
            position.insert(text, static_cast<qsizetype>(counts.size()));
            counts.emplace_back(text, 1);
        } else {
            ++counts[static_cast<std::size_t>(*found)].second;
        }
        if (hasRuledStyles(node))
            forced.insert(text);
    }
    for (const WebNode* child : node.children)
        collectStyleCounts(*child, counts, position, forced, textOf);
}

} // namespace

// Keeps a reference to the caller's counter: it must outlive the emitter, and the ids taken while
// printing advance it.
HtmlEmitter::HtmlEmitter(std::int64_t& nextId, FrozenText frozenText)
    : m_nextId(nextId)
    , m_frozenText(std::move(frozenText))
{}

// Sorting makes the order of setting irrelevant: "width: 4px" set before "color: red", or after
// it, gives "color: red; width: 4px", so both nodes share one class.
QString HtmlEmitter::canonicalStyle(const WebNode& node)
{
    // Sorted through pointers and written into one text: every styled node is keyed so, twice.
    std::vector<const OrderedTextMap::Entry*> entries;
    qsizetype length = 0;
    for (const OrderedTextMap::Entry& entry : node.styles) {
        entries.push_back(&entry);
        // Four characters per entry cover ": " and "; ". The last entry has no joiner, so the
        // reserve is two characters more than needed.
        length += entry.first.size() + entry.second.size() + 4;
    }
    // Only the pointers are sorted; the node keeps its own order, which the inline form prints.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    QString text;
    text.reserve(length);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0)
            text += QLatin1String("; ");
        text += entries[i]->first;
        text += QLatin1String(": ");
        text += entries[i]->second;
    }
    return text;
}

bool HtmlEmitter::keepsInlineStyles(const WebNode& node)
{
    if (node.scriptShown)
        return true;
    // Only a display binding without a state counts; one tied to a state such as hover leaves the
    // styles free to move into a class.
    return std::any_of(node.bindings.begin(), node.bindings.end(), [](const Binding& binding) {
        return binding.target == BindTarget::style && binding.name == u"display" && !binding.state;
    });
}

// Expects a node that has its id already, else the selector names nothing; the callers check this
// first. The choice of form must match the attribute emitInto writes.
QString HtmlEmitter::nodeSelector(const WebNode& node)
{
    const QString id = node.rid ? idText(*node.rid) : QString();
    if (node.attributes.contains(u"id"))
        return QStringLiteral("[data-quorl-id=\"") + id + QStringLiteral("\"]");
    return u'#' + id;
}

// In these nodes a line break added between children would show. "pre-line" counts although it
// collapses blanks, because it keeps line breaks; "nowrap" does not, because it collapses both.
bool HtmlEmitter::keepsWhitespace(const WebNode& node)
{
    if (node.tag == u"pre" || node.tag == u"textarea")
        return true;
    const QString* whiteSpace = node.styles.find(u"white-space");
    return whiteSpace && (*whiteSpace == u"pre" || *whiteSpace == u"pre-wrap" ||
                          *whiteSpace == u"pre-line" || *whiteSpace == u"break-spaces");
}

// Meant to run once per emitter: the naming starts over with each call, while both tables keep
// their earlier entries.
void HtmlEmitter::buildStyleClasses(const WebNode& root, QString& css)
{
    std::vector<std::pair<QString, int>> counts;
    QHash<QString, qsizetype> position;
    QSet<QString> forced;
    collectStyleCounts(root, counts, position, forced, m_styleTextOf);
    StyleClassNames names;
    for (const auto& [text, count] : counts) {
        // A text used once stays inline unless it is forced, and takes no name. With A used three
        // times, B once, and C once but forced, A gets the first name, C the second and B none.
        if (count < 2 && !forced.contains(text))
            continue;
        const QString name = names.next();
        m_styleClassOf.insert(text, name);
        css += QStringLiteral(".") + name + QStringLiteral(" { ") + text + QStringLiteral(" }\n");
    }
}

// For a node whose styles stay inline although it has media or container rules. Only the
// properties those rules set move to the stylesheet, where the rules can override them; the others
// stay inline. Needs the id that emitInto gives the node just before.
void HtmlEmitter::hoistRuledStyles(WebNode& node, QString& css)
{
    if (!node.rid || node.styles.empty() || !keepsInlineStyles(node))
        return;
    QStringList ruled;
    for (const auto* rules : {&node.containerStyles, &node.mediaStyles}) {
        for (const auto& [condition, declared] : *rules) {
            for (const auto& [property, value] : declared) {
                if (!ruled.contains(property))
                    ruled.append(property);
            }
        }
    }
    // With inline "opacity: 1" and "width: 90px" and a media rule on width, a node with id 7 keeps
    // the opacity and adds "#r7 { width: 90px; }" to the CSS.
    OrderedTextMap moved;
    for (const QString& property : ruled) {
        if (const QString* value = node.styles.find(property)) {
            moved.set(property, *value);
            node.styles.remove(property);
        }
    }
    if (moved.empty())
        return;
    css += nodeSelector(node) + QStringLiteral(" { ") + declarations(moved, u" ", u";") +
           QStringLiteral(" }\n");
}

// Without a text binding, raw HTML wins over text. With one, raw HTML is not used: the wrapped
// text comes first, then the frozen value, then the plain text, each of them escaped.
QString HtmlEmitter::innerText(const WebNode& node) const
{
    const Binding* textBinding = textBindingOf(node);
    if (!textBinding) {
        if (node.html)
            return *node.html;
        return node.text ? escapeHtmlText(*node.text) : QString();
    }
    // The builder already wrote what the wrapper makes of the build-time value.
    if (textBinding->valueWrapper && node.text)
        return escapeHtmlText(*node.text);
    // A binding to a variable shows the build-time text the builder put there.
    const std::optional<QString> frozen =
        m_frozenText ? m_frozenText(*textBinding) : std::optional<QString>();
    // A frozen text that is present but empty still wins over the node's text.
    return escapeHtmlText(frozen ? *frozen : node.text.value_or(QString()));
}

QString HtmlEmitter::emit(WebNode& node, QString& css)
{
    // The whole page goes into one buffer, sized for a typical page at once.
    constexpr qsizetype kPageChars = 16 * 1024;
    QString out;
    out.reserve(kPageChars);
    emitInto(node, out, css);
    return out;
}

// The order of steps matters. The id is given before the hoist, which skips nodes without one, and
// the hoist runs before the style attribute is written, so a moved property is not printed inline
// as well.
void HtmlEmitter::emitInto(WebNode& node, QString& out, QString& css)
{
    // 1. Attributes; the hover colour only feeds the hover rule.
    OrderedTextMap attributes = node.attributes;
    // Removed from the copy only; the hover step below still reads it from the node.
    attributes.remove(u"data-hover-bg");

    // 2. Hover backgrounds placed in CSS.
    for (const Binding& binding : node.bindings) {
        // The rule needs a selector, so a node without an id at this point is passed over. The
        // binding only decides that there is a rule; the colour comes from the attribute.
        if (binding.placement != Placement::css || binding.target != BindTarget::style ||
            binding.name != u"background" || binding.state != u"hover" || !node.rid)
            continue;
        if (const QString* colour = node.attributes.find(u"data-hover-bg")) {
            css += nodeSelector(node) + QStringLiteral(":hover { background: ") + *colour +
                   QStringLiteral("; }\n");
        }
    }

    // 3-4. Media and container rules select their node by id.
    if (hasRuledStyles(node) && !node.rid)
        node.rid = m_nextId++;
    if (node.rid)
        // An anchor id stays the element's id, so in-page links keep working.
        attributes.set(node.attributes.contains(u"id") ? QStringLiteral("data-quorl-id")
                                                       : QStringLiteral("id"),
                       idText(*node.rid));

    // 5-6. Styles: a shared class, else inline.
    hoistRuledStyles(node, css);
    // Tested after the hoist, which may have moved the last style away; then neither class nor
    // style attribute is added.
    if (!node.styles.empty()) {
        // The stored text still fits, because the hoist changes only nodes whose style stays
        // inline, and those skip the lookup. A node the class pass did not record has its text
        // made here.
        const auto known = m_styleTextOf.constFind(&node);
        const auto shared =
            keepsInlineStyles(node) || m_styleClassOf.isEmpty()
                ? m_styleClassOf.constEnd()
                : m_styleClassOf.constFind(known != m_styleTextOf.constEnd() ? *known
                                                                             : canonicalStyle(node));
        if (shared != m_styleClassOf.constEnd()) {
            const QString* existing = attributes.find(u"class");
            // The shared name is added behind the node's own classes; setting it alone would drop
            // them.
            attributes.set(QStringLiteral("class"),
                           existing ? *existing + u' ' + *shared : *shared);
        } else {
            attributes.set(QStringLiteral("style"), declarations(node.styles, u"; ", u""));
        }
    }

    // 7. Attribute text.
    out += u'<';
    out += node.tag;
    for (const auto& [name, value] : attributes) {
        out += u' ';
        out += name;
        out += QLatin1String("=\"");
        // The address is checked before escaping, since safeUrl has to see the plain text to find
        // the scheme.
        appendEscapedHtmlAttribute(out, isUrlAttribute(name) ? safeUrl(value) : value);
        out += u'"';
    }
    out += u'>';

    // 8-10. Content.
    const QString inner = innerText(node);
    // Without children no separator is written, so an empty block prints as "<div></div>". A void
    // tag ends here and its text is dropped.
    if (node.children.empty()) {
        if (isVoidTag(node.tag))
            return;
        out += inner;
        appendClosingTag(out, node.tag);
        return;
    }
    // A line break between two pieces of running text would show as a blank ("journal ."): text
    // content is written as one run, as the author wrote it; only blocks go on lines of their own.
    const bool phrasing =
        holdsPhrasing(node.tag) || (node.text && !node.text->isEmpty()) ||
        std::any_of(node.children.begin(), node.children.end(),
                    [](const WebNode* child) { return isPhrasingTag(child->tag); });
    // The condition covers both tests: either one gives the empty separator. A "div" holding two
    // plain "div" blocks prints each on its own line; a "p" with the same children prints without
    // breaks.
    const QLatin1String separator = keepsWhitespace(node) || phrasing ? QLatin1String("")
                                                                       : QLatin1String("\n");
    out += separator;
    if (!inner.isEmpty()) {
        out += inner;
        out += separator;
    }
    // Children write to the same two buffers, so the rules of a parent stand before those of its
    // children in the CSS.
    for (WebNode* child : node.children) {
        emitInto(*child, out, css);
        out += separator;
    }
    appendClosingTag(out, node.tag);
}

} // namespace quorl

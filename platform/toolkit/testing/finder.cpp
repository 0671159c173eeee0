/*
 * Builds element predicates with a description and runs them over an element tree depth first,
 * parents before children. The factories only store a predicate; nothing is searched until
 * evaluate() gets a root. A finder from descendant() first evaluates its outer finder, then
 * searches below each match, and since the outer finder can be such a finder itself, this
 * recurses.
 */
#include "toolkit/testing/finder.h"

#include "toolkit/widgets/text_views.h"

#include <algorithm>

namespace tk {

Finder Finder::byKey(const KeyPtr& key)
{
    // A null key matches nothing, not the elements without a key.
    return Finder(u"key " + (key ? key->toString() : QStringLiteral("(none)")),
                  [key](const Element& e) { return key && keysEqual(e.view().key(), key); });
}

Finder Finder::byKey(const quorl::Value& value)
{
    return byKey(valueKey(value));
}

Finder Finder::byText(const QString& text)
{
    return Finder(u"text \"" + text + u'"',
                  [text](const Element& e) { return e.view().shownText() == text; });
}

Finder Finder::byPaintedText(const QString& text)
{
    return Finder(u"painted text \"" + text + u'"', [text](const Element& e) {
        return &e.view().viewClass() == &RichText::kViewClass && e.view().shownText() == text;
    });
}

Finder Finder::byPredicate(QString description, Predicate predicate)
{
    return Finder(std::move(description), std::move(predicate));
}

Finder Finder::descendant(const Finder& of, const Finder& matching)
{
    Finder f(matching.m_description + u" inside " + of.m_description, matching.m_predicate);
    f.m_within = std::make_shared<Finder>(of);
    return f;
}

namespace {

void collect(Element& element, const Finder::Predicate& predicate, std::vector<Element*>& out)
{
    if (predicate(element))
        out.push_back(&element);
    element.visitChildren([&](Element& child) { collect(child, predicate, out); });
}

} // namespace

std::vector<Element*> Finder::evaluate(Element& root) const
{
    std::vector<Element*> out;
    if (!m_within) {
        collect(root, m_predicate, out);
        return out;
    }
    for (Element* scope : m_within->evaluate(root)) {
        // Starting at the children leaves the scope itself out, though an outer scope may still
        // find it.
        scope->visitChildren([&](Element& child) { collect(child, m_predicate, out); });
    }
    // A match inside two nested scopes is found twice.
    std::vector<Element*> unique;
    for (Element* e : out) {
        // Keeps the first occurrence, so the order found survives.
        if (std::find(unique.begin(), unique.end(), e) == unique.end())
            unique.push_back(e);
    }
    return unique;
}

} // namespace tk

#pragma once

// Finders pick elements of a ViewTester's tree: by key, by view class, by shown text, or by any
// predicate; descendant() narrows one finder to the subtree of another's matches.

#include "toolkit/widgets/element.h"

#include "base/value.h"

#include <QString>

#include <functional>
#include <vector>

namespace tk {

class Finder {
public:
    using Predicate = std::function<bool(const Element&)>;

    Finder(QString description, Predicate predicate)
        : m_description(std::move(description))
        , m_predicate(std::move(predicate))
    {}

    static Finder byKey(const KeyPtr& key);
    // A ValueKey over the value.
    static Finder byKey(const quorl::Value& value);
    template <class V> static Finder byType()
    {
        return Finder(QString::fromLatin1(V::kViewClass.name),
                      [](const Element& e) { return &e.view().viewClass() == &V::kViewClass; });
    }
    // Any view showing exactly `text`: a Text and the RichText it builds both match.
    static Finder byText(const QString& text);
    // Only the RichText that paints `text`, so that one element answers for a Text.
    static Finder byPaintedText(const QString& text);
    static Finder byPredicate(QString description, Predicate predicate);
    // Matches of `matching` inside the subtree of a match of `of` (excluding that match).
    static Finder descendant(const Finder& of, const Finder& matching);

    const QString& description() const { return m_description; }
    // Every match below `root` (root included), in tree order.
    std::vector<Element*> evaluate(Element& root) const;

private:
    QString m_description;
    Predicate m_predicate;
    // For descendant(): the finder whose matches bound the search.
    std::shared_ptr<Finder> m_within;
};

} // namespace tk

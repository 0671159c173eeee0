/*
 * Implements comparison, hashing and debug text for the key kinds, and the factories that share
 * them as pointers to const. keysEqual() settles identity and absence before it asks the left
 * key's equals(). Equal keys must hash equal, so a class's equals() and hash() have to change
 * together.
 */
#include "toolkit/foundation/keys.h"

#include "base/value_text.h"

#include <QHash>

namespace tk {

Key::~Key() = default;

bool keysEqual(const KeyPtr& a, const KeyPtr& b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->equals(*b);
}

bool ValueKey::equals(const Key& other) const
{
    // The cast gives null for another kind, so a ValueKey and a GlobalValueKey over the same text
    // stay unequal.
    const auto* o = dynamic_cast<const ValueKey*>(&other);
    return o && o->m_value.sameKey(m_value);
}

std::size_t ValueKey::hash() const
{
    return m_value.hash() ^ 0x5bd1e995u;
}

QString ValueKey::toString() const
{
    return u"[ValueKey " + quorl::valueToText(m_value) + u']';
}

QString UniqueKey::toString() const
{
    // The low 24 bits of the address, in hex: two keys can print alike, so this text does not
    // prove identity.
    return u"[UniqueKey #" + QString::number(quintptr(this) & 0xffffff, 16) + u']';
}

QString GlobalKey::toString() const
{
    if (!m_label.isEmpty())
        return u"[GlobalKey " + m_label + u']';
    return u"[GlobalKey #" + QString::number(quintptr(this) & 0xffffff, 16) + u']';
}

bool GlobalValueKey::equals(const Key& other) const
{
    const auto* o = dynamic_cast<const GlobalValueKey*>(&other);
    return o && o->m_value == m_value;
}

std::size_t GlobalValueKey::hash() const
{
    return qHash(m_value) ^ 0x9e3779b9u;
}

KeyPtr valueKey(quorl::Value value)
{
    return std::make_shared<const ValueKey>(std::move(value));
}

KeyPtr uniqueKey()
{
    return std::make_shared<const UniqueKey>();
}

KeyPtr globalKey(QString debugLabel)
{
    return std::make_shared<const GlobalKey>(std::move(debugLabel));
}

KeyPtr globalValueKey(QString value)
{
    return std::make_shared<const GlobalValueKey>(std::move(value));
}

} // namespace tk

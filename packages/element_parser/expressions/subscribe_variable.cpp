/*
 * Keeps a value and tells its listeners when it changes, either at once or through an open batch,
 * and reads members out of such values by path. A member view has no value or listeners of its own
 * in use: reads go to its base and then walk the path, and listeners are handed to the variable at
 * the bottom of the base chain. Views still run the base constructor, so they draw an id too, and
 * an engine must be current whenever a variable is made. setValue stores before it notifies, so
 * listeners read the new value.
 */
#include "element_parser/expressions/subscribe_variable.h"

#include "base/number_text.h"
#include "base/value_map.h"
#include "base/value_text.h"
#include "element_parser/expressions/deferred_notify.h"
#include "engine/engine_context.h"

#include <algorithm>
#include <utility>

namespace quorl {

namespace {

// Held in an engine slot rather than a global, so each engine counts from 0 and ids from two
// engines can coincide.
struct VariableIdCounter {
    std::int64_t next = 0;
};

std::int64_t takeVariableId()
{
    return EngineContext::require().slot<VariableIdCounter>().next++;
}

} // namespace

// ---- QuorlSubscribeVariable

std::shared_ptr<QuorlSubscribeVariable> QuorlSubscribeVariable::create(Value initial)
{
    return std::make_shared<QuorlSubscribeVariable>(std::move(initial));
}

QuorlSubscribeVariable::QuorlSubscribeVariable(Value initial)
    : HostObject(Kind::SubscribeVariable)
    , m_id(takeVariableId())
    , m_value(std::move(initial))
{}

void QuorlSubscribeVariable::setValue(Value value)
{
    // Equality ignores the number kind, so writing 2.0 over 2 keeps the integer 2 and notifies
    // nobody.
    if (value == m_value)
        return;
    m_value = std::move(value);
    // The lock gives null when no shared pointer holds the variable. It then cannot join a batch,
    // and its listeners are called at once.
    std::shared_ptr<QuorlSubscribeVariable> self = weak_from_this().lock();
    if (self && QuorlDeferredNotify::add(self))
        return;
    notifyListeners();
}

void QuorlSubscribeVariable::setValueWithoutNotify(Value value)
{
    if (value != m_value)
        m_value = std::move(value);
}

void QuorlSubscribeVariable::release()
{
    // Moved out first: destroying the value may run destructors that look at this variable.
    Value released = std::exchange(m_value, Value());
    // Both members are already empty when the locals are destroyed, so a destructor that comes
    // back here finds a null value and no listeners.
    std::vector<QuorlListener> listeners = std::exchange(m_listeners, {});
}

void QuorlSubscribeVariable::addListener(const QuorlListener& listener)
{
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void QuorlSubscribeVariable::removeListener(const QuorlListener& listener)
{
    auto it = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void QuorlSubscribeVariable::notifyListeners()
{
    // A listener may drop the last reference to this variable; it lives until the round ends.
    std::shared_ptr<QuorlSubscribeVariable> keepAlive = weak_from_this().lock();
    // An index stays usable when a listener adds another one and the vector reallocates; an
    // iterator would not.
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        // A copy: the listener may remove itself from the list while it runs.
        QuorlListener listener = m_listeners[i];
        if (!listener || !*listener)
            continue;
        // Listeners come from every layer above; one that throws must not unwind through the
        // code that wrote the value. It ends this round only.
        try {
            (*listener)();
        } catch (...) {
            return;
        }
    }
}

QString QuorlSubscribeVariable::typeName() const
{
    return QStringLiteral("QuorlSubscribeVariable");
}

QString QuorlSubscribeVariable::toText() const
{
    Value current = value();
    return u'<' + typeDisplayName(current) + u':' + valueToText(current) + u'>';
}

// ---- QuorlMemberSubscribeVariable

std::shared_ptr<QuorlMemberSubscribeVariable>
QuorlMemberSubscribeVariable::create(std::shared_ptr<QuorlSubscribeVariable> base, QStringList path)
{
    return std::make_shared<QuorlMemberSubscribeVariable>(std::move(base), std::move(path));
}

QuorlMemberSubscribeVariable::QuorlMemberSubscribeVariable(
    std::shared_ptr<QuorlSubscribeVariable> base, QStringList path)
    : QuorlSubscribeVariable(Value())
    , m_base(std::move(base))
    , m_path(std::move(path))
{}

QuorlSubscribeVariable& QuorlMemberSubscribeVariable::plainBase() const
{
    QuorlSubscribeVariable* bottom = m_base.get();
    // Views can be stacked on views, so this descends until the cast fails. Every base in the
    // chain must be non-null.
    while (auto* member = dynamic_cast<QuorlMemberSubscribeVariable*>(bottom))
        bottom = member->m_base.get();
    return *bottom;
}

Value QuorlMemberSubscribeVariable::value() const
{
    // Worked out on each read and not cached, so a change in the base shows at once.
    return walkMemberPath(m_base->value(), m_path);
}

void QuorlMemberSubscribeVariable::addListener(const QuorlListener& listener)
{
    plainBase().addListener(listener);
}

void QuorlMemberSubscribeVariable::removeListener(const QuorlListener& listener)
{
    plainBase().removeListener(listener);
}

QString QuorlMemberSubscribeVariable::toText() const
{
    return QStringLiteral("<member:") + m_path.join(u'.') + u'=' + valueToText(value()) + u'>';
}

// ---- Free functions

std::shared_ptr<QuorlSubscribeVariable> quorlVariableOf(const Value& value)
{
    // Views pass through the base constructor and carry the same host kind, so this test admits
    // both sorts and makes the static cast below valid.
    if (!value.isHost() || value.toHost()->hostKind() != HostObject::Kind::SubscribeVariable)
        return nullptr;
    return std::static_pointer_cast<QuorlSubscribeVariable>(value.toHost());
}

// For {user: {tags: [a, b]}} the path user, tags, 1 goes through two maps and then takes list item
// 1, giving b.
Value walkMemberPath(const Value& value, const QStringList& path)
{
    Value current = value;
    for (const QString& segment : path) {
        if (current.isMap()) {
            current = current.toMap()->value(Value(segment));
        } else if (current.isList()) {
            const ValueList& items = *current.toList();
            std::optional<std::int64_t> index = parseInteger(segment);
            // For a list of two items, "2", "-1" and "x" all end the walk with null.
            if (!index || *index < 0 || *index >= std::int64_t(items.size()))
                return Value();
            current = items[std::size_t(*index)];
        } else {
            // A key missing earlier in the path leaves null in current, so the next segment ends
            // here.
            return Value();
        }
    }
    return current;
}

} // namespace quorl

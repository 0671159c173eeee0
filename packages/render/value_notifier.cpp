/*
 * Passes reads, writes and listener calls straight to one shared variable and keeps no copy of the
 * value, so every holder of that variable sees the same state. With a null variable, reads give an
 * empty Value and the other calls do nothing.
 */
#include "render/value_notifier.h"

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

QuorlValueNotifier::QuorlValueNotifier(std::shared_ptr<QuorlSubscribeVariable> variable,
                                       QString typeName)
    : m_variable(std::move(variable))
    , m_typeName(std::move(typeName))
{}

Value QuorlValueNotifier::value() const
{
    return m_variable ? m_variable->value() : Value();
}

std::shared_ptr<QuorlValueNotifier>
QuorlValueNotifier::followingExpression(std::shared_ptr<QuorlSubscribeVariable> variable)
{
    auto notifier = std::make_shared<QuorlValueNotifier>(std::move(variable));
    // Set after construction because the constructor takes no such flag; the type name stays
    // "dynamic" on this path.
    notifier->m_followsExpression = true;
    return notifier;
}

void QuorlValueNotifier::setValue(const Value& value)
{
    // A member view ignores writes by itself; the variable ignores an equal value.
    if (m_variable)
        m_variable->setValue(value);
}

void QuorlValueNotifier::addListener(const QuorlListener& listener)
{
    if (m_variable)
        m_variable->addListener(listener);
}

void QuorlValueNotifier::removeListener(const QuorlListener& listener)
{
    if (m_variable)
        m_variable->removeListener(listener);
}

QString QuorlValueNotifier::toString() const
{
    return u"<ValueNotifier:" + m_typeName + u':' + valueToText(value()) + u'>';
}

} // namespace quorl

/*
 * Reads a text parameter as either a followed variable or a fixed string, and wraps variable
 * listening in a cancellable subscription. The source is picked once in read(), while text() asks
 * the variable again at each call, so a caller calls it anew after listen() reports a change.
 */
#include "editor_builders/data_inputs.h"

#include "render/quorl_params.h"

#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

EditorTextInput EditorTextInput::read(const QuorlParams& params, const QString& key)
{
    EditorTextInput input;
    input.m_variable = quorlVariableOf(params.rawValue(Value(key)));
    if (!input.m_variable) {
        const std::optional<Value> literal = params.get<Value>(Value(key));
        if (literal && literal->isString())
            input.m_literal = literal->toString();
    }
    return input;
}

QString EditorTextInput::text() const
{
    if (!m_variable)
        return m_literal;
    const Value value = m_variable->value();
    return value.isString() ? value.toString() : QString();
}

bool EditorTextInput::sameSource(const EditorTextInput& other) const
{
    // Once a variable is involved, identity decides: a variable and a literal differ even when
    // their texts match.
    if (m_variable || other.m_variable)
        return m_variable == other.m_variable;
    return m_literal == other.m_literal;
}

Subscription EditorTextInput::listen(std::function<void()> changed) const
{
    return listenToVariable(m_variable, std::move(changed));
}

Subscription listenToVariable(const std::shared_ptr<QuorlSubscribeVariable>& variable,
                              std::function<void()> changed)
{
    if (!variable)
        return {};
    QuorlListener listener = makeQuorlListener(std::move(changed));
    variable->addListener(listener);
    // The variable is held weakly, so an outstanding subscription does not keep it alive.
    return Subscription([weak = std::weak_ptr<QuorlSubscribeVariable>(variable), listener] {
        if (const std::shared_ptr<QuorlSubscribeVariable> live = weak.lock())
            live->removeListener(listener);
    });
}

} // namespace quorl

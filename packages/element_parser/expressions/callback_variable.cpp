/*
 * Runs the handlers of a callback value one after another on the same argument map and keeps the
 * latest result. A generation counter links call() with the methods that change the handler list,
 * so a running call notices a change made by its own handlers. Dependency listeners are passed
 * straight to the expression when there is one.
 */
#include "element_parser/expressions/callback_variable.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/markup_errors.h"

namespace quorl {

QuorlCallbackVariable::QuorlCallbackVariable(QStringList argumentNames,
                                             std::vector<Handler> callbacks,
                                             std::shared_ptr<QuorlExpressionContext> expression)
    : m_argumentNames(std::move(argumentNames))
    , m_callbacks(std::move(callbacks))
    , m_expression(std::move(expression))
{}

void QuorlCallbackVariable::addCallback(Handler handler)
{
    m_callbacks.push_back(std::move(handler));
    ++m_callbacksGeneration;
}

void QuorlCallbackVariable::setCallbacks(std::vector<Handler> callbacks)
{
    m_callbacks = std::move(callbacks);
    ++m_callbacksGeneration;
}

Result<Value> QuorlCallbackVariable::call(const MapRef& arguments)
{
    // Compared after each handler, the last one included. Comparing list sizes would miss a
    // setCallbacks() that brings as many handlers as before.
    std::uint64_t generation = m_callbacksGeneration;
    // Stays null when the list is empty or when each handler fails in an ordinary way.
    Value result;
    for (std::size_t i = 0; i < m_callbacks.size(); ++i) {
        // Run a copy: the handler may change the list it came from.
        Handler handler = m_callbacks[i];
        if (!handler) {
            result = Value();
        } else {
            // With handlers that give 1, an ordinary failure and 3, the result goes 1, 1, 3.
            Result<Value> outcome = handler(arguments);
            if (outcome)
                result = std::move(*outcome);
            else if (outcome.error().kind == markup_errors::kWorkLimitReached)
                return tl::unexpected(std::move(outcome).error());
        }
        // The handler has already run, so its effects stand; its result and the remaining handlers
        // are dropped.
        if (m_callbacksGeneration != generation) {
            return fail(QString(markup_errors::kConcurrentModification),
                        QStringLiteral("Concurrent modification during iteration"));
        }
    }
    return result;
}

void QuorlCallbackVariable::addDependencyListener(const QuorlListener& listener)
{
    if (m_expression)
        m_expression->addListener(listener);
}

void QuorlCallbackVariable::removeDependencyListener(const QuorlListener& listener)
{
    if (m_expression)
        m_expression->removeListener(listener);
}

QString QuorlCallbackVariable::typeName() const
{
    return QStringLiteral("QuorlCallbackVariable");
}

QString QuorlCallbackVariable::toText() const
{
    QString count = QString::number(m_callbacks.size());
    if (m_argumentNames.isEmpty())
        return QStringLiteral("{callbacks.length: ") + count + u'}';
    return QStringLiteral("{argumentNames: [") + m_argumentNames.join(QStringLiteral(", ")) +
           QStringLiteral("], callbacks.length: ") + count + u'}';
}

} // namespace quorl

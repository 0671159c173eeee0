#pragma once

// QuorlCallbackVariable: the value of a callback parameter (an on-tap or on-change handler). It
// holds the argument names the markup declared, the handlers to run in order, and the expression
// whose dependencies decide when listeners of the callback must refresh.
//
// Shared by the elements and views that hold it; used on its engine's thread only.

#include "base/result.h"
#include "base/value.h"
#include "element_parser/expressions/listenable.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorl {

class QuorlExpressionContext;

class QuorlCallbackVariable : public HostObject {
public:
    // A handler gets the call's argument map (null when the call has none) and returns a value,
    // or fails. An empty handler makes the call's result null.
    using Handler = std::function<Result<Value>(const MapRef& arguments)>;

    QuorlCallbackVariable(QStringList argumentNames, std::vector<Handler> callbacks,
                          std::shared_ptr<QuorlExpressionContext> expression = nullptr);

    const QStringList& argumentNames() const { return m_argumentNames; }
    const std::vector<Handler>& callbacks() const { return m_callbacks; }
    const std::shared_ptr<QuorlExpressionContext>& expression() const { return m_expression; }

    // Changing the handlers while a call runs makes that call fail.
    void addCallback(Handler handler);
    void setCallbacks(std::vector<Handler> callbacks);

    // Runs the handlers in order and returns the last one's result. A handler that fails is
    // skipped (the result stays what it was), except that the work limit is passed on at once.
    [[nodiscard]] Result<Value> call(const MapRef& arguments = nullptr);

    // Listeners of the expression's dependencies; nothing without an expression.
    void addDependencyListener(const QuorlListener& listener);
    void removeDependencyListener(const QuorlListener& listener);

    QString typeName() const override;
    // "{callbacks.length: 2}" or "{argumentNames: [a, b], callbacks.length: 2}".
    QString toText() const override;

private:
    QStringList m_argumentNames;
    std::vector<Handler> m_callbacks;
    std::shared_ptr<QuorlExpressionContext> m_expression;
    // Bumped by every change of the handler list.
    std::uint64_t m_callbacksGeneration = 0;
};

} // namespace quorl

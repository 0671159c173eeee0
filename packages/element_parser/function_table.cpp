// The engine's table of named expression functions (statics of QuorlExpressionContext) and the
// parts of the function contract that are code.

#include "element_parser/expression_context.h"
#include "element_parser/expression_function.h"

#include "engine/engine_context.h"

#include <QHash>

#include <algorithm>

namespace quorl {

namespace {

// Starts empty; the function library registers its groups at start-up.
struct FunctionTable {
    QStringList names;
    QHash<QString, std::shared_ptr<const QuorlExpressionFunction>> byName;
};

FunctionTable& functionTable()
{
    return EngineContext::require().slot<FunctionTable>();
}

} // namespace

QuorlExpressionFunction::~QuorlExpressionFunction() = default;

QuorlArgType QuorlFnSignature::argTypeAt(std::int64_t position) const
{
    if (position >= 0 && position < std::int64_t(argTypes.size()))
        return argTypes[std::size_t(position)];
    bool takesCallback =
        std::find(callbackArgs.begin(), callbackArgs.end(), position) != callbackArgs.end();
    return takesCallback ? QuorlArgType::callback : QuorlArgType::any;
}

void QuorlExpressionContext::registerFunction(
    std::shared_ptr<const QuorlExpressionFunction> function)
{
    if (!function)
        return;
    FunctionTable& table = functionTable();
    QString name = function->name();
    if (!table.byName.contains(name))
        table.names.append(name);
    table.byName.insert(name, std::move(function));
}

bool QuorlExpressionContext::hasFunction(const QString& name)
{
    return functionTable().byName.contains(name);
}

std::shared_ptr<const QuorlExpressionFunction>
QuorlExpressionContext::getFunction(const QString& name)
{
    return functionTable().byName.value(name);
}

const QStringList& QuorlExpressionContext::functionNames()
{
    return functionTable().names;
}

} // namespace quorl

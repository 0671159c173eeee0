#include "element_parser/expressions/function_table.h"

#include "element_parser/expressions/expression_function.h"

#include "engine/engine_context.h"

#include <QHash>

namespace quorl {

namespace {

struct FunctionTableState {
    QStringList names;
    QHash<QString, std::shared_ptr<const QuorlExpressionFunction>> byName;
};

FunctionTableState& functionTable()
{
    return EngineContext::require().slot<FunctionTableState>();
}

} // namespace

void QuorlFunctionTable::add(std::shared_ptr<const QuorlExpressionFunction> function)
{
    if (!function)
        return;
    FunctionTableState& table = functionTable();
    QString name = function->name();
    if (!table.byName.contains(name))
        table.names.append(name);
    table.byName.insert(name, std::move(function));
}

bool QuorlFunctionTable::contains(const QString& name)
{
    return functionTable().byName.contains(name);
}

std::shared_ptr<const QuorlExpressionFunction> QuorlFunctionTable::find(const QString& name)
{
    return functionTable().byName.value(name);
}

const QStringList& QuorlFunctionTable::names()
{
    return functionTable().names;
}

} // namespace quorl

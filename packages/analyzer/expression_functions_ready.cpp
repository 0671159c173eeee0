#include "analyzer/expression_functions_ready.h"

#include "element_parser/expressions/function_table.h"
#include "element_parser/functions/builtin_functions.h"

namespace quorl {

void ensureExpressionFunctionsRegistered()
{
    // "map" is one of the library's own functions; hosts add theirs beside it.
    if (!QuorlFunctionTable::contains(QStringLiteral("map")))
        registerBuiltinExpressionFunctions();
}

} // namespace quorl

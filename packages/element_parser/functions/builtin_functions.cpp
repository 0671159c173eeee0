/*
 * Fills the engine's function table by running the library's group registrations in a fixed order.
 * A name keeps the position of its first registration, so the order of the calls decides the order
 * of functionNames() on a fresh table.
 */
#include "element_parser/functions/builtin_functions.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/functions/action_functions.h"
#include "element_parser/functions/aggregate_functions.h"
#include "element_parser/functions/collection_functions.h"
#include "element_parser/functions/conversion_functions.h"
#include "element_parser/functions/date_functions.h"
#include "element_parser/functions/higher_order_functions.h"
#include "element_parser/functions/json_functions.h"
#include "element_parser/functions/numeric_functions.h"
#include "element_parser/functions/string_functions.h"

#include <memory>

namespace quorl {

void registerBuiltinExpressionFunctions()
{
    // The string functions open the table, so they come first in its order.
    registerStringFunctions();
    registerCollectionFunctions();
    registerNumericFunctions();
    registerJsonFunctions();
    registerConversionFunctions();
    registerAggregateFunctions();
    registerHigherOrderFunctions();
    registerDateFunctions();
    registerHostFunctions();
}

void registerHostFunctions()
{
    // Registering replaces the function stored under a name, so without this check a repeated fill
    // would put the do-nothing default over a renderer's action.
    if (!QuorlExpressionContext::hasFunction(u"action"_qs))
        QuorlExpressionContext::registerFunction(std::make_shared<QuorlHostActionFunction>());
}

} // namespace quorl

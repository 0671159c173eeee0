/*
 * Fills the expression context's function table with the built-in functions, one group after the
 * other, and adds the host's action function at the end.
 */
#include "element_parser/builtin_functions.h"

#include "element_parser/action_functions.h"
#include "element_parser/aggregate_functions.h"
#include "element_parser/collection_functions.h"
#include "element_parser/conversion_functions.h"
#include "element_parser/date_functions.h"
#include "element_parser/expression_context.h"
#include "element_parser/higher_order_functions.h"
#include "element_parser/json_functions.h"
#include "element_parser/numeric_functions.h"
#include "element_parser/string_functions.h"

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
    // Registers only if the name is still free, so an "action" registered earlier is kept and
    // calling this again on its own changes nothing.
    if (!QuorlExpressionContext::hasFunction(u"action"_qs))
        QuorlExpressionContext::registerFunction(std::make_shared<QuorlHostActionFunction>());
}

} // namespace quorl

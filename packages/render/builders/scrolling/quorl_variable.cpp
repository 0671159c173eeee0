/*
 * Boxes a value in a new reactive variable, passed as a host reference.
 */
#include "render/builders/scrolling/quorl_variable.h"

#include "element_parser/expressions/subscribe_variable.h"

namespace quorl {

Value QuorlVariable::toArgument() const
{
    return Value(HostRef(QuorlSubscribeVariable::create(value)));
}

} // namespace quorl

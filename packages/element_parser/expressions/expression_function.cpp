// The parts of the function contract that are code.

#include "element_parser/expressions/expression_function.h"

#include <algorithm>

namespace quorl {

QuorlExpressionFunction::~QuorlExpressionFunction() = default;

QuorlArgType QuorlFnSignature::argTypeAt(std::int64_t position) const
{
    if (position >= 0 && position < std::int64_t(argTypes.size()))
        return argTypes[std::size_t(position)];
    bool takesCallback =
        std::find(callbackArgs.begin(), callbackArgs.end(), position) != callbackArgs.end();
    return takesCallback ? QuorlArgType::callback : QuorlArgType::any;
}

} // namespace quorl

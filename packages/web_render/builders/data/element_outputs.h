#pragma once

// The output parameters of a data element: a parameter that names where the element publishes a
// value must hold a page variable. Used by the data element compilers.

#include "base/value_text.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/element_read.h"

#include <memory>

namespace quorl {

// The variable the parameter holds; null when the parameter is absent. Any other value fails the
// page compile with a type error that names the element and the parameter.
[[nodiscard]] inline std::shared_ptr<QuorlSubscribeVariable> outputVariable(const QuorlElement& element,
                                                                            const QString& name)
{
    const std::optional<Value> raw = ElementRead::rawAt(element, Value(name));
    if (!raw || raw->isNull())
        return nullptr;
    if (std::shared_ptr<QuorlSubscribeVariable> variable = quorlVariableOf(*raw))
        return variable;
    const QString owner = element.hasName() ? element.name() + u'.' : QString();
    throw WebEvaluationFailure{Error(QStringLiteral("TypeError"),
                                     u'`' + owner + name +
                                         QStringLiteral("` must be a page variable ($name), got ") +
                                         valueToText(*raw))};
}

} // namespace quorl

/*
 * Looks an argument name up from the innermost scope outwards; the first map holding the name
 * wins, so inner names hide outer ones.
 */
#include "element_parser/expressions/argument_scope.h"

#include "base/value_map.h"

namespace quorl {

Value QuorlArgumentScope::read(const QString& name) const
{
    const Value key(name);
    for (const QuorlArgumentScope* scope = this; scope; scope = scope->parent.get()) {
        if (!scope->values)
            continue;
        if (const Value* value = scope->values->find(key))
            return *value;
    }
    return Value();
}

} // namespace quorl

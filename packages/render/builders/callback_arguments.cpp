/*
 * Packs the arguments into one map, adds the callback's own argument names as aliases by position,
 * and calls it.
 */
#include "render/builders/callback_arguments.h"

#include "base/value_map.h"
#include "element_parser/expressions/callback_variable.h"

namespace quorl {

void quorlCallWithArguments(const std::shared_ptr<QuorlCallbackVariable>& callback,
                            const QuorlNamedArguments& arguments)
{
    if (!callback)
        return;
    auto map = std::make_shared<ValueMap>();
    for (const auto& [name, value] : arguments)
        map->insert(Value(name), value);
    const QStringList& declared = callback->argumentNames();
    for (qsizetype index = 0; index < declared.size() && index < qsizetype(arguments.size());
         ++index) {
        // For the argument "value" = 3 and the declared name v, the map holds 3 under both. A
        // declared name already present keeps its value, whatever its position.
        if (!map->contains(Value(declared[index])))
            map->insert(Value(declared[index]), arguments[std::size_t(index)].second);
    }
    (void)callback->call(map);
}

} // namespace quorl

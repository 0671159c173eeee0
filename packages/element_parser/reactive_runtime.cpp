/*
 * Keeps each engine's reactive runtime in an EngineContext slot and resolves member paths through
 * plain maps and lists.
 */
#include "element_parser/reactive_runtime.h"

#include "base/number_text.h"
#include "base/value.h"
#include "base/value_map.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

struct ReactiveRuntimeSlot {
    std::unique_ptr<QuorlReactiveRuntime> runtime;
};

} // namespace

QuorlReactiveRuntime::~QuorlReactiveRuntime() = default;

void QuorlReactiveRuntime::install(std::unique_ptr<QuorlReactiveRuntime> runtime)
{
    // The slot owns the runtime, so this assignment destroys an earlier one, and pointers taken
    // from current() before it become invalid.
    EngineContext::require().slot<ReactiveRuntimeSlot>().runtime = std::move(runtime);
}

QuorlReactiveRuntime* QuorlReactiveRuntime::current()
{
    EngineContext* engine = EngineContext::current();
    if (!engine)
        return nullptr;
    ReactiveRuntimeSlot* slot = engine->findSlot<ReactiveRuntimeSlot>();
    return slot ? slot->runtime.get() : nullptr;
}

Value walkMemberPath(const Value& value, const QStringList& path)
{
    Value current = value;
    for (const QString& segment : path) {
        if (current.isMap()) {
            current = current.toMap()->value(Value(segment));
        } else if (current.isList()) {
            const ValueList& items = *current.toList();
            std::optional<std::int64_t> index = parseInteger(segment);
            // The range is checked before the cast to an unsigned index. With three items "2" is
            // accepted, while "3" and "x" end the walk with null.
            if (!index || *index < 0 || *index >= std::int64_t(items.size()))
                return Value();
            current = items[std::size_t(*index)];
        } else {
            return Value();
        }
    }
    return current;
}

} // namespace quorl

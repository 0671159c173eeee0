/*
 * Keeps one replaceable name-lookup function in an engine slot; installing it goes through
 * require(), while the other calls treat a missing engine or slot as no hook.
 */
#include "element_parser/markup/ambient_resolver.h"

#include "base/value.h"
#include "engine/engine_context.h"

namespace quorl {

namespace {

struct AmbientResolverSlot {
    QuorlAmbientResolver::Resolver resolver;
};

AmbientResolverSlot* findAmbientSlot()
{
    EngineContext* engine = EngineContext::current();
    return engine ? engine->findSlot<AmbientResolverSlot>() : nullptr;
}

} // namespace

void QuorlAmbientResolver::set(Resolver resolver)
{
    EngineContext::require().slot<AmbientResolverSlot>().resolver = std::move(resolver);
}

void QuorlAmbientResolver::clear()
{
    if (AmbientResolverSlot* slot = findAmbientSlot())
        slot->resolver = nullptr;
}

bool QuorlAmbientResolver::isSet()
{
    AmbientResolverSlot* slot = findAmbientSlot();
    return slot && slot->resolver;
}

QuorlAmbientResolver::Resolver QuorlAmbientResolver::current()
{
    AmbientResolverSlot* slot = findAmbientSlot();
    // The caller gets a copy, so a later set() or clear() does not change it.
    return slot ? slot->resolver : Resolver();
}

Value QuorlAmbientResolver::resolve(const QString& name)
{
    AmbientResolverSlot* slot = findAmbientSlot();
    // After clear() the slot still exists, and calling its empty std::function would throw
    // std::bad_function_call.
    if (!slot || !slot->resolver)
        return Value();
    return slot->resolver(name);
}

} // namespace quorl

/*
 * Looks up the per-engine state behind runtime scopes: a map of registered scopes and one unscoped
 * surface, both held in a single engine context slot. An empty id is settled before the map is
 * read, and each lookup then picks its own fallback for it.
 */
#include "render/runtime_scope.h"

#include "render/element_register.h"
#include "render/host_hooks.h"

#include "engine/engine_context.h"

namespace quorl {

namespace {

struct ScopeState {
    QHash<QString, std::shared_ptr<QuorlRuntimeScope>> scopes;
    QuorlRuntimeScope unscoped;
};

ScopeState& scopeState()
{
    return EngineContext::require().slot<ScopeState>();
}

} // namespace

QHash<QString, std::shared_ptr<QuorlRuntimeScope>>& QuorlRegister::scopes()
{
    return scopeState().scopes;
}

std::shared_ptr<QuorlRuntimeScope> quorlScopeOf(const QString& scopeId)
{
    if (scopeId.isEmpty())
        return nullptr;
    return scopeState().scopes.value(scopeId);
}

QString quorlScopedKey(const QString& scopeId, const QString& key)
{
    if (scopeId.isEmpty())
        return key;
    // For example, id "p" and key "a" give "p", U+0000, "a", three characters.
    return scopeId + QChar(u'\0') + key;
}

QuorlRuntimeScope& quorlUnscopedSurface()
{
    return scopeState().unscoped;
}

const QuorlRuntimeScope* quorlSurfaceOf(const QString& scopeId)
{
    if (scopeId.isEmpty())
        return &quorlUnscopedSurface();
    // The raw pointer holds no share of the scope, so it must not outlive the registration.
    return quorlScopeOf(scopeId).get();
}

std::shared_ptr<QuorlDataLoaderInterface> quorlDataLoaderFor(const QString& scopeId)
{
    if (auto scope = quorlScopeOf(scopeId); scope && scope->dataLoader)
        return scope->dataLoader;
    return QuorlRegister::hooks().dataLoader;
}

} // namespace quorl

/*
 * Keeps named values in a map and announces each change in two steps: first to the scope itself
 * through apisChanged(), then to the listeners. The engine's default scope uses the first step to
 * set or clear the fallback resolver, so a listener that looks a name up again already meets the
 * updated state.
 */
#include "render/ambient_scope.h"

#include "element_parser/markup/ambient_resolver.h"
#include "engine/engine_context.h"

#include <algorithm>

namespace quorl {

namespace {

// The engine's default scope: it installs itself as the expression engine's fallback resolver
// while it holds any API, and clears it when it holds none.
class DefaultAmbientScope final : public QuorlAmbientScope,
                                  public std::enable_shared_from_this<DefaultAmbientScope> {
protected:
    void apisChanged() override
    {
        if (apis().empty()) {
            QuorlAmbientResolver::clear();
            return;
        }
        // A weak reference, so the resolver does not keep the scope alive; once the scope is gone,
        // lookups answer null. This needs a scope owned by a shared_ptr, as AmbientState creates
        // it. The map is read at lookup time, not captured.
        std::weak_ptr<DefaultAmbientScope> self = weak_from_this();
        QuorlAmbientResolver::set([self](const QString& name) {
            std::shared_ptr<DefaultAmbientScope> scope = self.lock();
            return scope ? scope->resolve(name) : Value();
        });
    }
};

struct AmbientState {
    std::shared_ptr<DefaultAmbientScope> scope = std::make_shared<DefaultAmbientScope>();
};

} // namespace

QuorlAmbientScope::QuorlAmbientScope() = default;
QuorlAmbientScope::~QuorlAmbientScope() = default;

void QuorlAmbientScope::registerApi(const QString& name, Value api)
{
    m_apis.insert(Value(name), std::move(api));
    apisChanged();
    notifyApisListeners();
}

// Removing a name that is not registered still notifies the listeners.
void QuorlAmbientScope::unregisterApi(const QString& name)
{
    m_apis.remove(Value(name));
    apisChanged();
    notifyApisListeners();
}

// A listener added twice is stored once, so it is called once per change and one removal is
// enough.
void QuorlAmbientScope::addApisListener(const QuorlListener& listener)
{
    if (std::find(m_apisListeners.begin(), m_apisListeners.end(), listener) ==
        m_apisListeners.end())
        m_apisListeners.push_back(listener);
}

void QuorlAmbientScope::removeApisListener(const QuorlListener& listener)
{
    std::erase(m_apisListeners, listener);
}

void QuorlAmbientScope::notifyApisListeners()
{
    // A copy: a listener may add or remove listeners.
    const std::vector<QuorlListener> listeners = m_apisListeners;
    for (const QuorlListener& listener : listeners)
        (*listener)();
}

Value QuorlAmbientScope::resolve(const QString& name) const
{
    return m_apis.value(Value(name));
}

QuorlAmbientScope& QuorlAmbient::scope()
{
    return *EngineContext::require().slot<AmbientState>().scope;
}

Value QuorlAmbient::peek(const QString& name)
{
    return scope().resolve(name);
}

} // namespace quorl

#pragma once

// Ambient scopes: named APIs (a variable, a map of functions, a controller's API) that
// expressions reach by name. Hosts make plain scopes (the runtime ambient scope of a surface);
// the engine's default scope, QuorlAmbient::scope(), also answers the expression engine's
// fallback lookups: while it holds any API, a variable name that no element and no document
// resolver knows is looked up in it, in every document of the engine.
//
// Per engine (the default scope lives in the engine's context); used on the engine's thread only.

#include "async/lifetime.h"
#include "base/value.h"
#include "base/value_map.h"
#include "element_parser/expressions/listenable.h"

#include <QString>

#include <memory>
#include <vector>

namespace quorl {

class QuorlThemeController;
class QuorlStringsController;

class QuorlAmbientScope {
public:
    QuorlAmbientScope();
    virtual ~QuorlAmbientScope();
    QuorlAmbientScope(const QuorlAmbientScope&) = delete;
    QuorlAmbientScope& operator=(const QuorlAmbientScope&) = delete;

    // Puts the API under the name; a later registration under the name wins.
    void registerApi(const QString& name, Value api);
    void unregisterApi(const QString& name);
    // The API under the name, or null.
    [[nodiscard]] Value resolve(const QString& name) const;
    const ValueMap& apis() const { return m_apis; }

    // Told after every registerApi and unregisterApi, so that a view that resolved an API can
    // resolve it again (a controller replaced later is picked up instead of a disposed one).
    void addApisListener(const QuorlListener& listener);
    void removeApisListener(const QuorlListener& listener);
    // Ends when the scope is destroyed: views and controllers that outlive it leave it alone.
    [[nodiscard]] LifetimeWatch lifetime() const { return m_lifetime.watch(); }

    // The theme and strings controllers attached to this scope, if any.
    std::shared_ptr<QuorlThemeController> themeController;
    std::shared_ptr<QuorlStringsController> stringsController;

protected:
    // After every registerApi and unregisterApi.
    virtual void apisChanged() {}

private:
    void notifyApisListeners();

    ValueMap m_apis;
    std::vector<QuorlListener> m_apisListeners;
    LifetimeToken m_lifetime;
};

class QuorlAmbient {
public:
    // The engine's default scope (empty at first).
    [[nodiscard]] static QuorlAmbientScope& scope();
    // scope().resolve(name).
    [[nodiscard]] static Value peek(const QString& name);
};

} // namespace quorl

/*
 * Runs navigation calls from markup against state kept in the engine context: a list of declared
 * dialogs and two hooks. registerApi wraps the operations in invocables that settle the scope when
 * they are called, then hand over to showRoute, show or close. Dialog lookups walk the list from
 * its end, so the latest entry the caller can see wins. showRoute sorts a target into anchor,
 * outside address or route and gives the last two to a hook. A dialog has to be declared, and
 * still be mounted, before show can open it.
 */
#include "render/components/navigator_controller.h"

#include "render/action_router.h"
#include "render/ambient_scope.h"

#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/invocable.h"
#include "engine/engine_context.h"

#include "toolkit/animation/interval.h"
#include "toolkit/widgets/global_key_lookup.h"
#include "toolkit/widgets/routes.h"
#include "toolkit/widgets/scrollable.h"

#include <algorithm>
#include <vector>

namespace quorl {

namespace {

// One dialog declared by markup, identified by scope and name together. The context is borrowed,
// not owned, so use it only after mounted() has returned true.
struct Declaration {
    QString scopeId;
    QString name;
    tk::BuildContext* context = nullptr;
    tk::StateAnchor mount;
    QuorlNavigatorController::DialogBuilder builder;

    // The order matters: the anchor is asked before the context is dereferenced, so a pointer left
    // behind by a removed element is not followed.
    bool mounted() const { return context && mount.mounted() && context->mounted(); }
};

struct NavigatorTables {
    // In insertion order; one per scope and name.
    std::vector<Declaration> declared;
    QuorlNavigatorController::RouteHook routeHook;
    QuorlNavigatorController::ExternalHook externalHook;
    // The number of the hook now in place; 0 means none is installed.
    QuorlNavigatorController::HookInstallation routeInstallation = 0;
    QuorlNavigatorController::HookInstallation externalInstallation = 0;
    // Counts up for both hooks together, so a route hook and an external hook do not share a
    // number.
    QuorlNavigatorController::HookInstallation lastInstallation = 0;
};

NavigatorTables& navigatorTables()
{
    return EngineContext::require().slot<NavigatorTables>();
}

// Whether a call from the scope sees declarations of `declaredIn`: the application's own screens
// (no scope) see every one, a document of a scope only its scope's.
bool visibleFrom(const QString& callerScope, const QString& declaredIn)
{
    return callerScope.isEmpty() || callerScope == declaredIn;
}

// The declaration that answers for the name in the scope: the last in map order that the scope
// sees, or null.
const Declaration* declarationOf(const QString& scopeId, const QString& name)
{
    const std::vector<Declaration>& declared = navigatorTables().declared;
    // With "confirm" declared in scope "a" and then in scope "b", a call from no scope gets b's
    // entry and a call from "a" gets a's. The returned pointer leads into the vector, so it holds
    // only until the next declare or forget.
    for (auto entry = declared.rbegin(); entry != declared.rend(); ++entry) {
        if (entry->name == name && visibleFrom(scopeId, entry->scopeId))
            return &*entry;
    }
    return nullptr;
}

// Gives the first positional argument when it is a text. Otherwise it reports the call and gives
// nullopt, on which the operations do nothing. An empty text passes here and is dealt with by the
// operation itself.
std::optional<QString> textArgument(const QString& operation, const ValueList& positional)
{
    if (!positional.empty() && positional[0].isString())
        return positional[0].toString();
    QuorlExpressionContext::reportArgumentDegraded(
        operation,
        QStringLiteral("argument 1 must be a text, got %1 — nothing happened")
            .arg(positional.empty() ? QStringLiteral("nothing") : typeDisplayName(positional[0])));
    return std::nullopt;
}

// One operation of the API, run with the runtime scope whose dialogs it reaches: the API's own;
// for the default scope's API, the scope of the document whose expression calls it.
Value navigatorOperation(const QString& apiScopeId,
                         std::function<void(const QString& scopeId, const ValueList&)> run)
{
    return Value(HostRef(std::make_shared<QuorlInvocable>(
        [apiScopeId, run = std::move(run)](const ValueList& positional,
                                           const ValueMap&) -> Result<Value> {
            // The caller's scope is read at each call, not at registration, because one default
            // API can serve documents of different scopes. Named arguments are ignored.
            run(apiScopeId.isEmpty() ? QuorlActionRouter::callerScopeId() : apiScopeId, positional);
            return Value();
        })));
}

void scrollToAnchor(const QString& name)
{
    if (name.isEmpty())
        return;
    // The key is the text after the "#", so "#pricing" looks up "pricing".
    tk::Element* element = tk::currentElementOf(tk::globalValueKey(name));
    if (!element || !element->mounted())
        return;
    tk::Scrollable::ensureVisible(*element, 0, tk::ScrollPositionAlignmentPolicy::explicitAlignment,
                                  QuorlNavigatorController::kAnchorScrollDuration,
                                  tk::curveRef(tk::Curves::easeOutCubic));
}

} // namespace

void QuorlNavigatorController::registerApi(QuorlAmbientScope* scope, const QString& scopeId)
{
    QuorlAmbientScope& target = scope ? *scope : QuorlAmbient::scope();
    ValueMap api;
    api.insert(Value(u"show"_qs),
               navigatorOperation(scopeId, [](const QString&, const ValueList& args) {
                   // Routes are not scoped, so the scope is dropped here. A missing second
                   // argument reaches the hook as a null value.
                   if (auto target = textArgument(u"navigator.show"_qs, args))
                       showRoute(*target, args.size() > 1 ? args[1] : Value());
               }));
    api.insert(Value(u"showDialog"_qs),
               navigatorOperation(scopeId, [](const QString& scope, const ValueList& args) {
                   if (auto name = textArgument(u"navigator.showDialog"_qs, args))
                       (void)show(scope, *name);
               }));
    api.insert(
        Value(u"close"_qs),
        navigatorOperation(scopeId, [](const QString& scope, const ValueList&) { close(scope); }));
    target.registerApi(u"navigator"_qs, Value(std::make_shared<ValueMap>(std::move(api))));
}

// ---- Declared dialogs

void QuorlNavigatorController::declare(const QString& name, const QString& scopeId,
                                       tk::BuildContext& context, const tk::StateAnchor& mount,
                                       DialogBuilder builder)
{
    if (name.isEmpty())
        return;
    std::vector<Declaration>& declared = navigatorTables().declared;
    Declaration declaration{scopeId, name, &context, mount, std::move(builder)};
    // Both scope and name must match, so two scopes can each hold a "confirm". A replaced entry
    // keeps its position, and with it its rank in the lookups from the end.
    const auto same = std::find_if(declared.begin(), declared.end(), [&](const Declaration& d) {
        return d.name == name && d.scopeId == scopeId;
    });
    if (same != declared.end())
        *same = std::move(declaration);
    else
        declared.push_back(std::move(declaration));
}

void QuorlNavigatorController::forget(const QString& name, const QString& scopeId)
{
    // At most one entry can match, since declare keeps each pair of scope and name unique; an
    // unknown pair changes nothing.
    std::erase_if(navigatorTables().declared,
                  [&](const Declaration& d) { return d.name == name && d.scopeId == scopeId; });
}

QStringList QuorlNavigatorController::declaredNames(const QString& scopeId)
{
    QStringList names;
    for (const Declaration& declaration : navigatorTables().declared) {
        // A name declared in two scopes is listed twice for a caller in no scope.
        if (visibleFrom(scopeId, declaration.scopeId))
            names << declaration.name;
    }
    return names;
}

tk::RouteFuture QuorlNavigatorController::show(const QString& scopeId, const QString& name)
{
    const Declaration* declaration = declarationOf(scopeId, name);
    // Only the entry that answers for the name is tried. If it is unmounted or has no builder, an
    // earlier entry of the same name does not step in.
    if (!declaration || !declaration->mounted() || !declaration->builder)
        return tk::RouteFuture(nullptr);
    return tk::showDialog(*declaration->context, declaration->builder);
}

void QuorlNavigatorController::close(const QString& scopeId)
{
    const std::vector<Declaration>& declared = navigatorTables().declared;
    for (auto entry = declared.rbegin(); entry != declared.rend(); ++entry) {
        // Unlike show, this passes over unmounted entries, because any visible live context will
        // do to reach the root navigator; the dialog's name plays no part.
        if (!visibleFrom(scopeId, entry->scopeId) || !entry->mounted())
            continue;
        tk::NavigatorState* navigator = tk::Navigator::maybeOf(*entry->context, true);
        if (navigator && navigator->canPop())
            navigator->pop();
        // Stops at the first mounted entry even when nothing could be popped, so one call pops at
        // most once.
        return;
    }
}

// ---- Routes, anchors and outside addresses

void QuorlNavigatorController::showRoute(const QString& target, const Value& argument)
{
    if (target.isEmpty())
        return;
    if (target.startsWith(u'#')) {
        scrollToAnchor(target.mid(1));
        return;
    }
    // Copies: a hook may install or clear hooks while it runs.
    if (isExternal(target)) {
        if (ExternalHook hook = navigatorTables().externalHook)
            hook(target);
        return;
    }
    if (RouteHook hook = navigatorTables().routeHook)
        hook(target, argument);
}

bool QuorlNavigatorController::hasRouteHook()
{
    return bool(navigatorTables().routeHook);
}

bool QuorlNavigatorController::isExternal(const QString& target)
{
    // A mail or telephone address has no "//" after its scheme, yet it is not a page of the app:
    // the desktop's handler opens it, as it opens a web address.
    return target.contains(u"://") || target.startsWith(u"//") ||
           target.startsWith(u"mailto:", Qt::CaseInsensitive) ||
           target.startsWith(u"tel:", Qt::CaseInsensitive);
}

// Replaces the hook in place and returns the number needed to clear it. If shell A gets 1 and
// shell B then gets 2, A's later clear of 1 no longer matches the stored 2, and B's hook stays.
QuorlNavigatorController::HookInstallation
QuorlNavigatorController::installRouteHook(RouteHook hook)
{
    NavigatorTables& t = navigatorTables();
    t.routeHook = std::move(hook);
    t.routeInstallation = ++t.lastInstallation;
    return t.routeInstallation;
}

void QuorlNavigatorController::clearRouteHook(HookInstallation installation)
{
    NavigatorTables& t = navigatorTables();
    if (t.routeInstallation != installation)
        return;
    t.routeHook = {};
    // No installation is numbered 0, so clearing the same number a second time does nothing.
    t.routeInstallation = 0;
}

// Draws from the same counter as installRouteHook: after a route hook numbered 1, the first
// external hook gets 2.
QuorlNavigatorController::HookInstallation
QuorlNavigatorController::installExternalHook(ExternalHook hook)
{
    NavigatorTables& t = navigatorTables();
    t.externalHook = std::move(hook);
    t.externalInstallation = ++t.lastInstallation;
    return t.externalInstallation;
}

void QuorlNavigatorController::clearExternalHook(HookInstallation installation)
{
    NavigatorTables& t = navigatorTables();
    if (t.externalInstallation != installation)
        return;
    t.externalHook = {};
    t.externalInstallation = 0;
}

} // namespace quorl

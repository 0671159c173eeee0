#pragma once

// QuorlNavigatorController: the ambient "navigator" API of markup expressions. It moves the app
// to a route, an in-page anchor or an outside address, opens the dialogs that markup declared by
// name, and closes the topmost route:
//
//   navigator.show("#pricing")            scrolls the view keyed "#pricing" into sight
//   navigator.show("https://example.org") hands the address to the external hook
//   navigator.show("mailto:ada@example.org") so does a mail (or "tel:") address
//   navigator.show("settings", {"tab": 2}) hands the route and its argument to the route hook
//   navigator.showDialog("confirm")       shows the dialog declared as "confirm"
//   navigator.close()                     pops the top route of the root navigator
//
// Every call returns null at once; none waits for a dialog.
//
// Declared dialogs ("Dialog" elements with an id) register here while they are mounted, in
// insertion order: declaring an existing name replaces its declaration in place, a name forgotten
// and declared again moves to the end. Declarations are kept per runtime scope, as the named
// fields of the input controller are: a call from a document rendered in a runtime scope sees
// only the dialogs of that scope, while a call from the application's own screens (in no scope)
// sees every one. Project markup so can neither open nor close the editor's own dialogs.
//
// Routes and outside addresses are not handled here: they go to two hooks that an app's router
// shell installs while it is mounted (and "quorl view" installs the external one). Without a
// hook such a call does nothing.
//
// Per engine (the declarations and hooks live in the engine's context); engine thread only.

#include "base/value.h"

#include "toolkit/widgets/navigator.h"
#include "toolkit/widgets/view.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace tk {
class BuildContext;
class StateAnchor;
} // namespace tk

namespace quorl {

class QuorlAmbientScope;

class QuorlNavigatorController {
public:
    using DialogBuilder = std::function<tk::ViewPtr(tk::BuildContext&)>;
    // Navigates the app's router to the target with the argument (null without one).
    using RouteHook = std::function<void(const QString& target, const Value& argument)>;
    // Opens an address outside the app.
    using ExternalHook = std::function<void(const QString& address)>;
    using HookInstallation = std::int64_t;

    // How long and how an anchor scroll moves.
    static constexpr Duration kAnchorScrollDuration = Duration::fromMilliseconds(240);

    // Registers the "navigator" API in the scope (the engine's default scope when null) for the
    // dialogs of the runtime scope id (empty: the calling document's scope, every dialog for a
    // document in none).
    static void registerApi(QuorlAmbientScope* scope = nullptr, const QString& scopeId = {});

    // ---- Declared dialogs

    // An empty name is ignored. `mount` tells whether `context` is still in the tree; a
    // declaration whose context is gone counts as absent.
    static void declare(const QString& name, const QString& scopeId, tk::BuildContext& context,
                        const tk::StateAnchor& mount, DialogBuilder builder);
    // Removes the name's declaration in the scope, whoever declared it.
    static void forget(const QString& name, const QString& scopeId);
    // The names declared (mounted or not) that a call from the scope sees, in map order.
    [[nodiscard]] static QStringList declaredNames(const QString& scopeId = {});

    // Shows the dialog declared under the name on its declaring context's root navigator; the
    // future completes when the dialog closes, or at once when there is nothing to show.
    [[nodiscard]] static tk::RouteFuture show(const QString& scopeId, const QString& name);
    // Pops the top route of the root navigator of the last mounted declaration; nothing without
    // one, or when that navigator cannot pop.
    static void close(const QString& scopeId);

    // ---- Routes, anchors and outside addresses

    // "" does nothing; "#name" scrolls to the view keyed by the name; an external address goes
    // to the external hook, anything else to the route hook with the argument.
    static void showRoute(const QString& target, const Value& argument = {});
    // Whether the target is an address outside the app: it holds "://", starts with "//", or is a
    // "mailto:" or "tel:" address (the scheme in any case).
    [[nodiscard]] static bool isExternal(const QString& target);

    // Installs a hook; the installation clears it again only while it is still its own, so a
    // later shell's hook survives an earlier shell's disposal.
    [[nodiscard]] static HookInstallation installRouteHook(RouteHook hook);
    // Whether a router shell listens for routes now.
    [[nodiscard]] static bool hasRouteHook();
    static void clearRouteHook(HookInstallation installation);
    [[nodiscard]] static HookInstallation installExternalHook(ExternalHook hook);
    static void clearExternalHook(HookInstallation installation);
};

} // namespace quorl

#pragma once

// The application router of markup apps and of the editor's own screens: "AppMainBuilder" holds
// "AppRoute" elements (a path pattern such as "/orders/:id", optionally "fullscreen") and may
// define a shell macro ("@Macros id:shell") that frames every screen and places the screen where
// its "AppContent" element stands. The screen of a route is the host's routed view of the route's
// view path (the pattern without its ":" segments), from the host's view factory.
//
// Navigation (app_navigation.h): "navigate:" + path strings from the app's documents, the
// navigator controller's route hook (the markup's show(...) and code that navigates) and "back".
// A nested route's path is pushed over the shown one and "back" pops it, or goes to the route it
// is nested in; any other path replaces the stack. An unknown path shows "Route not found" with
// the path. Screens read their route's parameters with "RouteData" (route_data.h). Only the
// outermost app renders; an app inside another is an empty box. Addresses outside the app go to
// AppNavigation::openExternal.
//
// Engine thread only; the most recently mounted app receives the route hook and the external
// one, and clears them when it goes only while they are still its own.

#include <QString>

#include <optional>

namespace quorl {

// Adds "AppMainBuilder", "AppRoute", "AppContent", "RouteData" and "APincodeField" to the
// engine's element register.
void registerAppBuilders();

// The view path of a pattern: "/" and its segments that are not empty and do not begin with ":",
// joined by "/" ("/orders/:id/edit" gives "/orders/edit").
[[nodiscard]] QString appRouteViewPath(const QString& pattern);

// Whether the path matches the pattern: as many segments, each equal or a ":" segment over a
// non-empty one.
[[nodiscard]] bool appRouteMatches(const QString& pattern, const QString& path);

} // namespace quorl

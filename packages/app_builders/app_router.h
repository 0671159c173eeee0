#pragma once

// The application router of markup apps and of the editor's own screens: "AppMainBuilder" holds
// "AppRoute" elements (a path pattern such as "/orders/:id", optionally "fullscreen") and may
// define a shell macro ("@Macros id:shell") that frames every screen and places the screen where
// its "AppContent" element stands. The screen of a route is the host's routed view of the route's
// view path (the pattern without its ":" segments), from the host's view factory.
//
// Navigation: "navigate:" + path strings from the app's documents, the navigator controller's
// route hook (the markup's show(...) and code that navigates) and "back". Going to a path
// replaces the shown route; "back" returns to the route shown before, else to the first route.
// An unknown path shows "Route not found" with the path. Only the outermost app renders; an
// app inside another is an empty box.
//
// Engine thread only; the most recently mounted app receives the route hook.

#include <QString>

#include <optional>

namespace quorl {

// Adds "AppMainBuilder", "AppRoute" and "AppContent" to the engine's element register.
void registerAppBuilders();

// The view path of a pattern: "/" and its segments that are not empty and do not begin with ":",
// joined by "/" ("/orders/:id/edit" gives "/orders/edit").
[[nodiscard]] QString appRouteViewPath(const QString& pattern);

// Whether the path matches the pattern: as many segments, each equal or a ":" segment.
[[nodiscard]] bool appRouteMatches(const QString& pattern, const QString& path);

} // namespace quorl

#pragma once

// The screens of a markup app shown by "quorl view": the view of a route's view path is the
// document of that name beside the page ("/items" is items.quorl, "/" the file named ".quorl"),
// read from inside the page's project only; a screen that cannot be read shows why. Addresses the
// app opens outside go through the viewer's own rule (external_address.h).
//
// Engine thread only.

#include <QString>

#include <functional>

namespace quorl {

class PageReports;

// Registers the app builders and fills the host's view factory and the apps' outside opener.
void installViewRoutes(const QString& page, PageReports* reports,
                       std::function<void(const QString& address)> openExternal);

} // namespace quorl

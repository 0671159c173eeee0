#pragma once

// Session and RouteData on the web. A Session becomes one session object of the page script (the
// `_rsess` runtime) configured at build time, whose state it publishes to the page's variables and
// whose sign-in, sign-out, refresh and accept actions it gives to them; its loading, signed-out
// and ready slots are all in the page and the script shows the one that matches the status.
// RouteData gives its `query` variable the query parameters of the page address; a site page has
// no route table, so its other outputs are reported and keep their build-time values.
//
// Used by the web compiler on its engine's thread.

#include "web_render/builders/view_compilers.h"

namespace quorl {

class OriginModel;

void addSessionCompilers(QHash<QString, ViewCompiler>& table);

WebNode* compileSession(WebCompiler& compiler, QuorlElement& element);
WebNode* compileRouteData(WebCompiler& compiler, QuorlElement& element);

// The sessions' variables and the route query variables become client data.
void resolveSessions(WebCompiler& compiler, OriginModel& origins);

} // namespace quorl

#pragma once

// The web form of the data, session and sensor elements. Each compiler records what the page
// script needs in the page's state and returns the node that stands in the element's place
// (mostly its child). HttpData fetches in the browser and switches its lifecycle slots there;
// JsonData's data is loaded at compile time by the generators, so only the slot is chosen;
// HttpHeaders sets the page's request headers; MapValue maps its input again in the browser when
// the input changes there; Session and RouteData are in session_compilers.h, the sensors in
// sensor_compilers.h.
//
// resolveDataServices registers every variable these elements publish as client data of the page,
// with the value the page starts from. It runs once per page, after the origin analysis and the
// switcher resolution and before any HTML or script is written.
//
// Used by the web compiler on its engine's thread.

#include "web_render/builders/view_compilers.h"

namespace quorl {

class OriginModel;

// The compiler of each data, session and sensor element name.
[[nodiscard]] const QHash<QString, ViewCompiler>& dataCompilers();

WebNode* compileHttpData(WebCompiler& compiler, QuorlElement& element);
WebNode* compileJsonData(WebCompiler& compiler, QuorlElement& element);
WebNode* compileHttpHeaders(WebCompiler& compiler, QuorlElement& element);
WebNode* compileMapValue(WebCompiler& compiler, QuorlElement& element);

// HTTP data, sessions and route data, mapped values, then the sensors, in that order.
void resolveDataServices(WebCompiler& compiler, OriginModel& origins);

} // namespace quorl

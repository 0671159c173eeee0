#pragma once

// The page script of the data and service elements: the filters the browser applies to published
// datasets, the mapped values it keeps up to date, the request headers and HTTP data clients, the
// sessions and the route query. The client script writer asks for each piece at its place in the
// script and hands its own effect list and used-variable set in as a ScriptSink.
//
// Every build-time text reaches the script through scriptStringLiteral or jsLiteral. Used on the
// compiling engine's thread.

#include "web_render/binding_script.h"

#include <QString>
#include <QStringList>

namespace quorl {

class JsEmitter;
class QuorlSubscribeVariable;
struct WebDataServices;

class ScriptSink {
public:
    virtual ~ScriptSink() = default;
    // An effect: the code runs at start and whenever one of the variables it reads changes.
    virtual void addEffect(QString code, const ScriptVariables& reads) = 0;
    // Variables the script reads or writes: they are declared in the page state.
    virtual void use(const ScriptVariables& variables) = 0;
    virtual JsEmitter& emitter() = 0;
};

// The filters left to the browser: each hides the rendered items its predicate rejects. A
// predicate the script cannot carry fails the page compile (WebEvaluationFailure).
void writeClientFilters(const WebDataServices& data, ScriptSink& sink);
// The mapped values whose input changes in the browser. An input expression the script cannot
// carry fails the page compile.
void writeMapValues(const WebDataServices& data, ScriptSink& sink);
// The request headers and the HTTP data clients: the lines of the service block (their effects
// go to the sink, headers first). `headerOrigins` are the origins besides the page's own that
// get the headers. A client or header the script cannot carry is left out. The header object
// `_rhdr` and `_hheaders(address)`, which gives it only to the allowed origins, are written also
// when the page needs them for its uploads alone (`forUploads`).
[[nodiscard]] QStringList httpServiceBlock(const WebDataServices& data,
                                           const QStringList& headerOrigins, bool forUploads,
                                           ScriptSink& sink);
// The sessions: the runtime and one session object per Session (the first is R$sess), the
// actions and outputs wired to their variables, started; their slot switches go to the sink.
[[nodiscard]] QStringList sessionLateBlock(const WebDataServices& data, ScriptSink& sink);
// The query of the page address handed to every RouteData query variable; empty without one.
[[nodiscard]] QString routeQueryScript(const WebDataServices& data, ScriptSink& sink);
// Whether the page needs the response cache: a client caches, or a session empties it.
[[nodiscard]] bool needsResponseCache(const WebDataServices& data);

} // namespace quorl

#include "web_render/data_script.h"

#include "base/number_text.h"
#include "base/value_map.h"
#include "element_parser/expressions/callback_variable.h"
#include "element_parser/expressions/expression_context.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "web_render/action_script.h"
#include "web_render/binding_script.h"
#include "web_render/builders/data/data_services.h"
#include "web_render/element_read.h"
#include "web_render/js_emitter.h"
#include "web_render/web_node.h"
#include "web_render/web_scripts.h"

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

bool isMemberView(const VariableRef& variable)
{
    return dynamic_cast<const QuorlMemberSubscribeVariable*>(variable.get()) != nullptr;
}

// A value that changes in the browser as script: a variable's state slot or an expression's
// translation, noting what it reads; none for a fixed value. Throws UnsupportedExpression.
std::optional<QString> liveValueJs(const Value& source, ScriptSink& sink, ScriptVariables& reads)
{
    if (const VariableRef variable = quorlVariableOf(source)) {
        reads.push_back(variable);
        return sink.emitter().readVariable(variable);
    }
    if (const auto expression = source.hostAs<QuorlExpressionContext>()) {
        const QString script = sink.emitter().translateValue(*expression);
        const ScriptVariables read = readsOf(*expression);
        reads.insert(reads.end(), read.begin(), read.end());
        return script;
    }
    return std::nullopt;
}

// A failure the page cannot do without: it ends the compile with the reason.
[[noreturn]] void failCompile(const QString& what, const UnsupportedExpression& failure)
{
    throw WebEvaluationFailure{
        Error(QStringLiteral("web.script"), what + QStringLiteral(": ") + failure.message())};
}

// "function (_v) { state.<key> = _v; }" for a plain variable the page may set, else "null".
QString setterJs(const VariableRef& variable, ScriptSink& sink)
{
    if (!variable || isMemberView(variable))
        return QStringLiteral("null");
    return QStringLiteral("function (_v) { ") + sink.emitter().readVariable(variable) +
           QStringLiteral(" = _v; }");
}

QString displaySwitch(const WebNode* node, const QString& local, const QString& condition,
                      const QHash<const WebNode*, std::optional<QString>>& displays)
{
    if (!node || !node->rid)
        return {};
    return QStringLiteral(" var ") + local + QStringLiteral(" = ") + nodeElementJs(*node) +
           QStringLiteral("; if (") + local + QStringLiteral(") ") + local +
           QStringLiteral(".style.display = ") + condition + QStringLiteral(" ? ") +
           scriptStringLiteral(displays.value(node).value_or(QString())) +
           QStringLiteral(" : 'none';");
}

std::optional<QString> httpClientJs(const WebHttpClient& client, ScriptSink& sink,
                                    ScriptVariables& urlReads)
{
    ScriptVariables bodyReads;
    QString url;
    QString body = QStringLiteral("null");
    try {
        url = liveValueJs(client.url, sink, urlReads)
                  .value_or(scriptStringLiteral(client.url.isString() ? client.url.toString()
                                                                      : QString()));
        if (client.body) {
            const std::optional<QString> live = liveValueJs(*client.body, sink, bodyReads);
            body = QStringLiteral("function () { return ") +
                   live.value_or(jsLiteral(ElementRead::plainValue(*client.body))) +
                   QStringLiteral("; }");
        }
    } catch (const UnsupportedExpression&) {
        // The element fetches nothing on this page.
        return std::nullopt;
    }
    sink.use(urlReads);
    sink.use(bodyReads);
    sink.use({client.data, client.loaded, client.error, client.errorData, client.status,
              client.refresh, client.pending});
    const QString n = QString::number(client.index);
    QStringList fields = {
        QStringLiteral("url: function () { return ") + url + QStringLiteral("; }"),
        QStringLiteral("method: ") + scriptStringLiteral(client.method),
        QStringLiteral("body: ") + body,
        QStringLiteral("cache: ") + (client.cache ? u"true" : u"false"),
        QStringLiteral("ms: ") + intToText(client.debounceMs),
        QStringLiteral("immediate: ") + (client.immediate ? u"true" : u"false"),
        QStringLiteral("headers: _hheaders"),
        QStringLiteral("data: ") + setterJs(client.data, sink),
        QStringLiteral("loaded: ") + setterJs(client.loaded, sink),
        QStringLiteral("error: ") + setterJs(client.error, sink),
        QStringLiteral("errorData: ") + setterJs(client.errorData, sink),
        QStringLiteral("status: ") + setterJs(client.status, sink),
        QStringLiteral("pending: ") + setterJs(client.pending, sink),
    };
    if (client.data)
        fields.append(QStringLiteral("getData: function () { return ") +
                      sink.emitter().readVariable(client.data) + QStringLiteral("; }"));
    QString lines = QStringLiteral("var _hc_") + n + QStringLiteral(" = _hclient({") +
                    fields.join(QStringLiteral(", ")) + QStringLiteral("});\nvar _hfetch_") + n +
                    QStringLiteral(" = _hc_") + n + QStringLiteral(".fetch;");
    if (client.refresh && !isMemberView(client.refresh))
        lines += u'\n' + sink.emitter().readVariable(client.refresh) +
                 QStringLiteral(" = _hfetch_") + n + u';';
    return lines;
}

} // namespace

void writeClientFilters(const WebDataServices& data, ScriptSink& sink)
{
    for (const ClientFilter& filter : data.clientFilters) {
        if (!filter.where || !filter.where->expression())
            continue;
        const QuorlExpressionContext& expression = *filter.where->expression();
        QString predicate;
        try {
            predicate = sink.emitter().translateValue(expression);
        } catch (const UnsupportedExpression& failure) {
            failCompile(QStringLiteral("FilterData where"), failure);
        }
        const QString argument = filter.where->argumentNames().isEmpty()
                                     ? QStringLiteral("item")
                                     : filter.where->argumentNames().front();
        sink.use(writesOf(expression));
        sink.addEffect(
            QStringLiteral("var _fd = QUORL_DATA[") + scriptStringLiteral(filter.dataKey) +
                QStringLiteral("] || []; var _fp = (") + argument + QStringLiteral(") => (") +
                predicate +
                QStringLiteral("); _fd.forEach(function (_it, _i) { var _keep = _fp(_it) === true; "
                               "document.querySelectorAll('[data-quorl-item=\"' + _i + "
                               "'\"]').forEach(function (_e) { _e.style.display = _keep ? '' : "
                               "'none'; }); });"),
            readsOf(expression));
    }
}

void writeMapValues(const WebDataServices& data, ScriptSink& sink)
{
    for (const WebMapValueClient& client : data.mapValueClients) {
        if (client.inputs.empty() || !client.to || isMemberView(client.to))
            continue;
        ScriptVariables reads;
        QString input;
        try {
            input = liveValueJs(client.input, sink, reads).value_or(QStringLiteral("null"));
        } catch (const UnsupportedExpression& failure) {
            failCompile(QStringLiteral("MapValue value"), failure);
        }
        auto table = std::make_shared<ValueMap>();
        for (const auto& [key, value] : client.table)
            table->insert(Value(key), value);
        Value fallback;
        if (client.hasDefault)
            fallback = client.defaultValue;
        else if (!client.table.empty())
            fallback = client.table.front().second;
        sink.use({client.to});
        // Own entries only: an input such as "toString" must not find what every object has.
        sink.addEffect(QStringLiteral("var _mt = ") + jsLiteral(Value(table)) +
                           QStringLiteral(", _mk = String(") + input +
                           QStringLiteral("); var _mv = Object.prototype.hasOwnProperty.call(_mt, "
                                          "_mk) ? _mt[_mk] : null; ") +
                           sink.emitter().readVariable(client.to) +
                           QStringLiteral(" = _mv !== null && _mv !== undefined ? _mv : ") +
                           jsLiteral(fallback) + u';',
                       client.inputs);
    }
}

QStringList httpServiceBlock(const WebDataServices& data, const QStringList& headerOrigins,
                             bool forUploads, ScriptSink& sink)
{
    QStringList block;
    if (data.httpHeaders.empty() && data.httpClients.empty() && !forUploads)
        return block;
    // The request headers serve uploads too; the data client only the page's HttpData.
    block.append(leanScript(webScript(QStringLiteral("request_headers.js"))));
    if (!data.httpClients.empty())
        block.append(leanScript(webScript(QStringLiteral("http_data.js"))));
    QStringList origins;
    for (const QString& origin : headerOrigins)
        origins.append(scriptStringLiteral(origin));
    block.append(QStringLiteral("var _rhdr = {};\nvar _rhdrOrigins = [") +
                 origins.join(QStringLiteral(", ")) + QStringLiteral("];"));
    // Header effects come before the fetches, so the first request already carries them.
    for (const WebHttpHeader& header : data.httpHeaders) {
        ScriptVariables reads;
        std::optional<QString> live;
        try {
            live = liveValueJs(header.value, sink, reads);
        } catch (const UnsupportedExpression&) {
            continue;
        }
        const QString value = live.value_or(
            scriptStringLiteral(header.value.isString() ? header.value.toString() : QString()));
        sink.addEffect(QStringLiteral("_hset(") + scriptStringLiteral(header.name) +
                           QStringLiteral(", ") + value + QStringLiteral(");"),
                       reads);
    }
    for (const WebHttpClient& client : data.httpClients) {
        ScriptVariables urlReads;
        const std::optional<QString> lines = httpClientJs(client, sink, urlReads);
        if (!lines)
            continue;
        block.append(*lines);
        const QString n = QString::number(client.index);
        if (client.watch)
            sink.addEffect(QStringLiteral("_hc_") + n + QStringLiteral(".changed();"), urlReads);
        else if (client.immediate)
            sink.addEffect(QStringLiteral("_hfetch_") + n + QStringLiteral("();"), {});
    }
    return block;
}

QStringList sessionLateBlock(const WebDataServices& data, ScriptSink& sink)
{
    QStringList block;
    if (data.sessions.empty())
        return block;
    // The session runtime keeps its comments: they tell a reader of the page what it stores.
    block.append(webScript(QStringLiteral("session_runtime.js")));
    for (std::size_t i = 0; i < data.sessions.size(); ++i) {
        const WebSessionOnPage& session = data.sessions[i];
        const QString name =
            i == 0 ? QStringLiteral("R$sess") : QStringLiteral("_sess") + QString::number(i);
        block.append(QStringLiteral("var ") + name + QStringLiteral(" = _rsess(") +
                     session.configuration + QStringLiteral(");"));
        const auto action = [&](const VariableRef& variable, const QString& function) {
            if (!variable || isMemberView(variable))
                return;
            sink.use({variable});
            block.append(sink.emitter().readVariable(variable) + QStringLiteral(" = ") + function +
                         u';');
        };
        action(session.signIn, QStringLiteral("function (_a) { return ") + name +
                                   QStringLiteral(".signIn(_a || {}); }"));
        action(session.signOut,
               QStringLiteral("function () { return ") + name + QStringLiteral(".signOut(); }"));
        action(session.refresh,
               QStringLiteral("function () { return ") + name + QStringLiteral(".refresh(); }"));
        action(session.acceptPair, QStringLiteral("function (_a) { return ") + name +
                                       QStringLiteral(".accept((_a || {}).body || {}); }"));
        const std::pair<const VariableRef*, QString> outputs[] = {
            {&session.user, name + QStringLiteral(".user")},
            {&session.signedIn, u'(' + name + QStringLiteral(".status === 'signedIn')")},
            {&session.status, name + QStringLiteral(".status")},
            {&session.error, name + QStringLiteral(".error")},
            {&session.accessToken, name + QStringLiteral(".accessToken")},
            {&session.csrfToken, name + QStringLiteral(".csrfToken")},
            {&session.pending, name + QStringLiteral(".pending")},
        };
        QString assignments;
        for (const auto& [variable, value] : outputs) {
            if (!*variable || isMemberView(*variable))
                continue;
            sink.use({*variable});
            assignments += sink.emitter().readVariable(*variable) + QStringLiteral(" = ") + value +
                           QStringLiteral("; ");
        }
        if (!assignments.isEmpty())
            block.append(name + QStringLiteral(".onChange = function () { ") + assignments +
                         QStringLiteral("};"));
        block.append(name + QStringLiteral(".start();"));
        const bool addressed = (session.loadingNode && session.loadingNode->rid) ||
                               (session.signedOutNode && session.signedOutNode->rid) ||
                               (session.readyNode && session.readyNode->rid);
        if (session.status && addressed) {
            const QString code =
                QStringLiteral("var _st = ") + sink.emitter().readVariable(session.status) + u';' +
                displaySwitch(session.loadingNode, QStringLiteral("_sl"),
                              QStringLiteral("_st === 'checking'"), session.displays) +
                displaySwitch(session.signedOutNode, QStringLiteral("_so"),
                              QStringLiteral("_st === 'signedOut'"), session.displays) +
                displaySwitch(session.readyNode, QStringLiteral("_sr"),
                              QStringLiteral("_st === 'signedIn'"), session.displays);
            sink.addEffect(code, {session.status});
        }
    }
    return block;
}

QString routeQueryScript(const WebDataServices& data, ScriptSink& sink)
{
    if (data.routeQueryVars.empty())
        return {};
    // Of a repeated name the last value counts; an address that cannot be read gives no query.
    QString script = QStringLiteral(
        "var _rq = {}; try { new URLSearchParams(location.search).forEach(function (_v, _k) { if "
        "(_k !== '__proto__') _rq[_k] = _v; }); } catch (e) {}");
    for (const VariableRef& variable : data.routeQueryVars) {
        if (isMemberView(variable))
            continue;
        sink.use({variable});
        script += u'\n' + sink.emitter().readVariable(variable) + QStringLiteral(" = _rq;");
    }
    return script;
}

bool needsResponseCache(const WebDataServices& data)
{
    return !data.sessions.empty() ||
           std::any_of(data.httpClients.begin(), data.httpClients.end(),
                       [](const WebHttpClient& client) { return client.cache; });
}

} // namespace quorl

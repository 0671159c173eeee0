/*
 * Compiles Session into a box with up to three slots and a record for the page script, and
 * RouteData into its child plus the variables that receive the query. A session is read in a fixed
 * course: settings become the text of a script object, outputs become variable references, and the
 * slots are compiled and entered in the record before it moves into the page's data services.
 * resolveSessions later walks the stored sessions and query variables to register start values, so
 * it must follow the compile of the whole page. Until the script acts, the page shows what those
 * values and the initial slot visibility describe.
 */
#include "web_render/builders/data/session_compilers.h"

#include "base/value_map.h"
#include "element_parser/expressions/subscribe_variable.h"
#include "element_parser/markup/element.h"
#include "web_render/action_script.h"
#include "web_render/builders/data/data_services.h"
#include "web_render/compile.h"
#include "web_render/compile_warning.h"
#include "web_render/element_read.h"
#include "web_render/origin_model.h"
#include "web_render/web_node.h"
#include "web_render/web_page_state.h"

#include <QSet>

namespace quorl {

namespace {

using VariableRef = std::shared_ptr<QuorlSubscribeVariable>;

// One row of the table: the parameter read from the markup, the key it is written under and the
// text used when it is not given. The key goes into the script unquoted, so it must be a valid
// identifier there.
struct SessionSetting {
    const char16_t* parameter;
    const char16_t* configKey;
    // None: the setting is null unless given.
    const char16_t* fallback;
};

// The rows are written in this order. `logoutPath` and `signedOutRoute` become null when absent;
// the empty fallback of `refreshRotates` is not consulted, because sessionConfiguration handles
// that parameter in a branch of its own with true as the default.
constexpr SessionSetting kSessionSettings[] = {
    {u"storageKey", u"key", u"session"},
    {u"baseUrl", u"baseUrl", u""},
    {u"loginPath", u"loginPath", u""},
    {u"refreshPath", u"refreshPath", u""},
    {u"mePath", u"mePath", u""},
    {u"logoutPath", u"logoutPath", nullptr},
    {u"accessField", u"accessField", u"access_token"},
    {u"refreshField", u"refreshField", u"refresh_token"},
    {u"expiresField", u"expiresField", u"expires_in"},
    {u"refreshRotates", u"refreshRotates", nullptr},
    {u"signedOutRoute", u"signedOutRoute", nullptr},
    {u"transport", u"transport", u"bearer"},
    {u"csrfCookie", u"csrfCookie", u"csrf"},
};

// The configuration object of the session's runtime, written as a script literal.
QString sessionConfiguration(const QuorlElement& element)
{
    QStringList entries;
    for (const SessionSetting& setting : kSessionSettings) {
        const QString parameter = QString::fromUtf16(setting.parameter);
        QString value;
        // Written as a bare true or false. As a quoted string, "false" would count as true in a
        // script condition.
        if (parameter == u"refreshRotates") {
            value = WebCompiler::boolParam(element, parameter, true) ? QStringLiteral("true")
                                                                     : QStringLiteral("false");
        } else if (const std::optional<QString> text = ElementRead::strAt(element, parameter)) {
            // A parameter for which strAt yields no text counts as not given and goes on to the
            // fallback. With `storageKey` set to shop, the entry `key` holds shop; without it,
            // session.
            value = scriptStringLiteral(*text);
        } else if (setting.fallback) {
            value = scriptStringLiteral(QString::fromUtf16(setting.fallback));
        } else {
            value = QStringLiteral("null");
        }
        entries.append(QString::fromUtf16(setting.configKey) + QStringLiteral(": ") + value);
    }
    // Whoever signs in next must not see the answers cached for the one before.
    entries.append(QStringLiteral("purge: function () { R$hcache.drop(); }"));
    return u'{' + entries.join(QStringLiteral(", ")) + u'}';
}

// Warns once for each parameter given and changes nothing: the settings are still written to the
// configuration and `accessToken` is still bound. The raw value is read because `accessToken`
// holds a variable, not text; an explicit null counts as not given.
void warnCookieOnlySettings(WebCompiler& compiler, const QuorlElement& element)
{
    for (const char16_t* name :
         {u"accessField", u"refreshField", u"expiresField", u"refreshRotates", u"accessToken"}) {
        const std::optional<Value> raw = ElementRead::rawAt(element, QString::fromUtf16(name));
        if (!raw || raw->isNull())
            continue;
        compiler.warn(web_warning::unsupportedValue,
                      QStringLiteral("Session: `") + QString::fromUtf16(name) +
                          QStringLiteral("` в режиме `transport:\"cookie\"` не значит ничего — пару "
                                         "носит браузер, а не разметка"));
    }
}

// A null pointer means the element has no such slot. The shared pointers keep the slot elements
// alive while they are compiled.
struct SessionSlots {
    std::shared_ptr<QuorlElement> loading;
    std::shared_ptr<QuorlElement> signedOut;
    std::shared_ptr<QuorlElement> ready;
};

// The last child with each slot id; the ready slot falls back to the first other child.
SessionSlots sessionSlots(const QuorlElement& element)
{
    SessionSlots slots;
    std::shared_ptr<QuorlElement> other;
    for (const QuorlElementRef& child : WebCompiler::children(element)) {
        const std::optional<QString> id = ElementRead::strAt(*child, QStringLiteral("id"));
        if (id == u"loading")
            slots.loading = child;
        else if (id == u"signedOut")
            slots.signedOut = child;
        else if (id == u"ready")
            slots.ready = child;
        else if (!other)
            other = child;
    }
    // An explicit ready slot wins wherever it stands among the children. For an unnamed A, a
    // loading slot and an unnamed B, A becomes the ready slot and B is not compiled at all.
    if (!slots.ready)
        slots.ready = other;
    return slots;
}

// Compiles one slot and enters it in both the session record and the list of children. Gives null
// for a missing slot and for one that compiles to nothing, so the caller can treat the two alike.
WebNode* sessionSlotNode(WebCompiler& compiler, const std::shared_ptr<QuorlElement>& slot,
                         bool shown, WebSessionOnPage& session, std::vector<WebNode*>& built)
{
    WebNode* node = slot ? compiler.compileElement(*slot) : nullptr;
    if (!node)
        return nullptr;
    // Copied before the slot may be hidden below: a slot styled grid is stored as grid, not as
    // none. The entry is made for the slot shown at first too, and is empty when the slot sets no
    // display.
    const QString* display = node->styles.find(u"display");
    session.displays.insert(node, display ? std::optional<QString>(*display) : std::nullopt);
    if (!shown)
        node->styles.set(QStringLiteral("display"), QStringLiteral("none"));
    node->scriptShown = true;
    compiler.page().addressedNodes.insert(node);
    built.push_back(node);
    return node;
}

} // namespace

void addSessionCompilers(QHash<QString, ViewCompiler>& table)
{
    table.insert(QStringLiteral("Session"), &compileSession);
    table.insert(QStringLiteral("RouteData"), &compileRouteData);
}

// The record is kept local while the slots compile, since a slot may contain a Session that
// appends to the same list. Sessions therefore stand in the list with nested ones before the one
// around them.
WebNode* compileSession(WebCompiler& compiler, QuorlElement& element)
{
    WebSessionOnPage session;
    session.configuration = sessionConfiguration(element);
    // The warnings depend on `transport` being given as cookie; when it is absent the
    // configuration falls back to bearer and none are issued.
    if (ElementRead::strAt(element, QStringLiteral("transport")) == u"cookie")
        warnCookieOnlySettings(compiler, element);
    const auto output = [&element](const char16_t* name) {
        return ElementRead::varAt(element, QString::fromUtf16(name));
    };
    session.user = output(u"user");
    session.signedIn = output(u"signedIn");
    session.status = output(u"status");
    session.error = output(u"error");
    session.accessToken = output(u"accessToken");
    session.csrfToken = output(u"csrfToken");
    session.pending = output(u"pending");
    session.signIn = output(u"signIn");
    session.signOut = output(u"signOut");
    session.refresh = output(u"refresh");
    if (ElementRead::hasAt(element, QStringLiteral("acceptPair")))
        session.acceptPair = output(u"acceptPair");

    const SessionSlots slots = sessionSlots(element);
    std::vector<WebNode*> built;
    // The order of these three calls is the order of the slots in the box. The loading slot is
    // shown at first, which matches the status `checking` that resolveSessions registers.
    session.loadingNode = sessionSlotNode(compiler, slots.loading, true, session, built);
    // Shown only when there is no loading node. The test is on the compiled node, not the slot, so
    // a loading slot that produced nothing also lets the signed-out one show. The ready slot
    // starts hidden in either case; a session with only that slot shows nothing until its display
    // is changed.
    session.signedOutNode =
        sessionSlotNode(compiler, slots.signedOut, !session.loadingNode, session, built);
    session.readyNode = sessionSlotNode(compiler, slots.ready, false, session, built);
    // The move has to come after the last slot is compiled, because each call writes its node's
    // display into the record.
    compiler.page().data.sessions.push_back(std::move(session));

    WebNode* box = compiler.page().nodes->make(QStringLiteral("div"));
    // With a display of contents the wrapper has no box, so the slots take part in the layout of
    // the element around the session.
    box->styles.set(QStringLiteral("display"), QStringLiteral("contents"));
    box->children = std::move(built);
    return box;
}

// Records the variables bound to `query` and warns about variables under other names. Parameters
// with a key that is not a string, or a value that is not a variable, are passed over.
WebNode* compileRouteData(WebCompiler& compiler, QuorlElement& element)
{
    QSet<const QuorlSubscribeVariable*> seen;
    for (const auto& [key, value] : element.params()) {
        const VariableRef variable = quorlVariableOf(value);
        if (!key.isString() || !variable)
            continue;
        // Recorded without asking `seen`, so a query binding is kept even when the same variable
        // was met earlier under another name.
        if (key.toString() == u"query") {
            compiler.page().data.routeQueryVars.push_back(variable);
            seen.insert(variable.get());
            continue;
        }
        // Limits the warnings to one per variable: bound under two other names it is reported for
        // the first only, and not at all if `query` came before them.
        if (seen.contains(variable.get()))
            continue;
        seen.insert(variable.get());
        compiler.warn(web_warning::unsupportedValue,
                      QStringLiteral("RouteData ") + key.toString() +
                          QStringLiteral(": у страницы сайта нет таблицы маршрутов — параметры "
                                         "пути, extra и fullscreen называет приложение. Адрес даёт "
                                         "только query"));
    }
    // The child gets no mark, and the query variables stay recorded even when there is no child.
    return compiler.passthroughChild(element);
}

// Sets the state before the session is known: not signed in, nothing pending, status `checking`,
// no user and no tokens.
void resolveSessions(WebCompiler& compiler, OriginModel& origins)
{
    WebDataServices& data = compiler.page().data;
    for (const WebSessionOnPage& session : data.sessions) {
        origins.addClientData(session.user, Value());
        origins.addClientData(session.signedIn, Value(false));
        origins.addClientData(session.status, Value(u"checking"));
        origins.addClientData(session.error, Value());
        origins.addClientData(session.accessToken, Value());
        origins.addClientData(session.csrfToken, Value());
        origins.addClientData(session.pending, Value(false));
        // The braces make a temporary list of copied references that lives until the loop ends.
        // The actions start as null, having no value while the page compiles.
        for (const VariableRef& action :
             {session.signIn, session.signOut, session.refresh, session.acceptPair})
            origins.addClientData(action, Value());
    }
    // Starts as a map, not null, so the variable has the same kind of value before and after a
    // query is read. A variable bound by two RouteData elements is in the list twice and is
    // registered twice with the same value.
    for (const VariableRef& variable : data.routeQueryVars)
        origins.addClientData(variable, Value::map());
}

} // namespace quorl
